#include <array>

#include "web/ascii.hpp"
#include "web/url/percent_encoding.hpp"
#include "web/url/url_state_machine.hpp"
#include "web/url/windows_drive_letter.hpp"

namespace tavrell_downloader::web::url {
namespace {

bool equals_ignoring_ascii_case(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (ascii_lower(text[i]) != lower[i]) return false;
  }
  return true;
}

// "%2e" counts as a dot, so "/a/%2e%2E/b" climbs like "/a/../b".
bool is_single_dot_segment(std::string_view segment) {
  return segment == "." || equals_ignoring_ascii_case(segment, "%2e");
}

bool is_double_dot_segment(std::string_view segment) {
  constexpr std::array<std::string_view, 4> forms{"..", ".%2e", "%2e.", "%2e%2e"};
  for (std::string_view form : forms) {
    if (equals_ignoring_ascii_case(segment, form)) return true;
  }
  return false;
}

}  // namespace

void UrlStateMachine::start_query() {
  url_.query.emplace();
  state_ = State::Query;
}

void UrlStateMachine::start_fragment() {
  url_.fragment.emplace();
  state_ = State::Fragment;
}

UrlStateMachine::Step UrlStateMachine::path_start(int c) {
  if (url_.special) {
    state_ = State::Path;
    if (c != '/' && c != '\\') go_back();
  } else if (c == '?') {
    start_query();
  } else if (c == '#') {
    start_fragment();
  } else if (c != eof) {
    state_ = State::Path;
    if (c != '/') go_back();
  }
  return {};
}

UrlStateMachine::Step UrlStateMachine::path(int c) {
  if (c != eof && !is_slash(c) && c != '?' && c != '#') {
    append_percent_encoded_byte(buffer_, static_cast<unsigned char>(c), PercentEncodeSet::Path);
    return {};
  }
  finish_path_segment(c);
  if (c == '?') start_query();
  if (c == '#') start_fragment();
  return {};
}

void UrlStateMachine::finish_path_segment(int c) {
  if (is_double_dot_segment(buffer_)) {
    url_.shorten_path();
    if (!is_slash(c)) url_.append_path_segment("");
  } else if (is_single_dot_segment(buffer_)) {
    if (!is_slash(c)) url_.append_path_segment("");
  } else {
    if (url_.scheme == "file" && url_.path_is_empty() && is_windows_drive_letter(buffer_))
      buffer_[1] = ':';
    url_.append_path_segment(buffer_);
  }
  buffer_.clear();
}

UrlStateMachine::Step UrlStateMachine::opaque_path(int c) {
  if (c == '?') {
    start_query();
  } else if (c == '#') {
    start_fragment();
  } else if (c != eof) {
    append_percent_encoded_byte(url_.path, static_cast<unsigned char>(c),
                                PercentEncodeSet::C0Control);
  }
  return {};
}

UrlStateMachine::Step UrlStateMachine::query(int c) {
  if (c == '#') {
    start_fragment();
  } else if (c != eof) {
    // Special URLs encode "'" in the query as well, as browsers always have.
    const auto set = url_.special ? PercentEncodeSet::SpecialQuery : PercentEncodeSet::Query;
    append_percent_encoded_byte(*url_.query, static_cast<unsigned char>(c), set);
  }
  return {};
}

UrlStateMachine::Step UrlStateMachine::fragment(int c) {
  if (c != eof)
    append_percent_encoded_byte(*url_.fragment, static_cast<unsigned char>(c),
                                PercentEncodeSet::Fragment);
  return {};
}

}  // namespace tavrell_downloader::web::url
