#include "portal/request_log.hpp"

#include <algorithm>

namespace tavrell_downloader::test_portal {
namespace {

bool same_name(std::string_view a, std::string_view b) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return std::ranges::equal(a, b, [&](char x, char y) { return lower(x) == lower(y); });
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// "+" is a space and "%XX" a byte; a "%" without two hex digits stays as it is.
std::string decode_form_component(std::string_view text) {
  std::string decoded;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      decoded += ' ';
    } else if (text[i] == '%' && i + 2 < text.size() && hex_digit(text[i + 1]) >= 0 && hex_digit(text[i + 2]) >= 0) {
      decoded += static_cast<char>(hex_digit(text[i + 1]) * 16 + hex_digit(text[i + 2]));
      i += 2;
    } else {
      decoded += text[i];
    }
  }
  return decoded;
}

// The first parameter of that name in "a=1&b=2"; a parameter without "=" has an empty value.
std::optional<std::string> find_form_value(std::string_view text, std::string_view name) {
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('&'), text.size());
    const std::string_view pair = text.substr(0, end);
    const std::size_t equals = std::min(pair.find('='), pair.size());
    if (decode_form_component(pair.substr(0, equals)) == name) {
      return decode_form_component(pair.substr(std::min(equals + 1, pair.size())));
    }
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  return std::nullopt;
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

std::vector<RecordedRequest> only_requests_to(std::vector<RecordedRequest> requests, std::string_view path) {
  std::erase_if(requests, [&](const RecordedRequest& request) { return request.path != path; });
  return requests;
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
