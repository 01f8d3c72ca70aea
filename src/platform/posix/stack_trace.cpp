#include "platform/stack_trace.hpp"

#include <backward.hpp>

#include <algorithm>
#include <iterator>
#include <sstream>
#include <vector>

namespace tavrell_downloader::platform {
namespace {

constexpr std::size_t max_frames = 64;

bool is_capture_machinery(const backward::ResolvedTrace& frame, std::string_view handler_file) {
  const std::string_view file = frame.source.filename;
  return file == __FILE__ || file == handler_file || file.ends_with("/backward.hpp");
}

std::vector<backward::ResolvedTrace> resolve(backward::TraceResolver& resolver, backward::StackTrace& trace) {
  resolver.load_stacktrace(trace);
  std::vector<backward::ResolvedTrace> frames;
  frames.reserve(trace.size());
  for (std::size_t i = 0; i < trace.size(); ++i) frames.push_back(resolver.resolve(trace[i]));
  return frames;
}

// The file of the program itself, as the resolver names it: the object that holds this
// very function.
std::string own_object(backward::TraceResolver& resolver) {
  backward::ResolvedTrace self{backward::Trace{reinterpret_cast<void*>(&capture_stack_trace), 0}};
  return resolver.resolve(self).object_filename;
}

std::string print(std::vector<backward::ResolvedTrace>::const_iterator innermost,
                  std::vector<backward::ResolvedTrace>::const_iterator end, std::size_t thread_id) {
  backward::Printer printer;
  printer.snippet = false;
  printer.color_mode = backward::ColorMode::never;
  printer.address = true;
  std::ostringstream out;
  printer.print(std::make_reverse_iterator(end), std::make_reverse_iterator(innermost), out, thread_id);
  std::string text = std::move(out).str();
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

}  // namespace

CapturedStack capture_stack_trace(void* fault_address, std::string_view handler_file) {
  backward::StackTrace trace;
  if (fault_address != nullptr) {
    trace.load_from(fault_address, max_frames);
  } else {
    trace.load_here(max_frames);
  }
  backward::TraceResolver resolver;
  const auto frames = resolve(resolver, trace);

  const auto innermost = std::find_if(frames.begin(), frames.end(), [&](const auto& frame) {
    return !is_capture_machinery(frame, handler_file);
  });
  CapturedStack captured{std::nullopt, print(innermost, frames.end(), trace.thread_id())};
  // The C library may have debug information too; the failure is placed in the program's
  // own code, at the innermost frame there (for abort(), the caller of abort).
  const std::string program = own_object(resolver);
  const auto site = std::find_if(innermost, frames.end(), [&](const auto& frame) {
    return frame.object_filename == program && !frame.source.filename.empty();
  });
  if (site != frames.end()) {
    captured.failure_site = SourcePosition{site->source.filename, site->source.line, site->source.col};
  }
  return captured;
}

}  // namespace tavrell_downloader::platform
