#include "portal/request_log.hpp"

#include <httplib.h>

#include <algorithm>

namespace tavrell_downloader::test_portal {
namespace {

bool same_name(std::string_view a, std::string_view b) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return std::ranges::equal(a, b, [&](char x, char y) { return lower(x) == lower(y); });
}

std::optional<std::string> find_form_value(std::string_view text, std::string_view name) {
  httplib::Params params;
  httplib::detail::parse_query_text(std::string(text), params);
  auto found = params.find(std::string(name));
  return found == params.end() ? std::nullopt : std::optional(found->second);
}

}  // namespace

std::optional<std::string> RecordedRequest::header(std::string_view name) const {
  auto found = std::ranges::find_if(headers, [&](const auto& field) { return same_name(field.first, name); });
  return found == headers.end() ? std::nullopt : std::optional(found->second);
}

std::optional<std::string> RecordedRequest::form_value(std::string_view name) const {
  if (auto value = find_form_value(body, name)) {
    return value;
  }
  const auto query = target.find('?');
  return query == std::string::npos ? std::nullopt : find_form_value(std::string_view(target).substr(query + 1), name);
}

void RequestLog::record(RecordedRequest request) {
  std::lock_guard lock(mutex_);
  request.sequence = next_sequence_++;
  requests_.push_back(std::move(request));
}

std::vector<RecordedRequest> RequestLog::snapshot() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

void RequestLog::clear() {
  std::lock_guard lock(mutex_);
  requests_.clear();
}

}  // namespace tavrell_downloader::test_portal
