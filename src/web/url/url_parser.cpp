#include "web/url/url_parser.hpp"

#include <string>

#include "text/utf8.hpp"
#include "web/url/url_state_machine.hpp"

namespace tavrell_downloader::web::url {
namespace {

bool is_c0_control_or_space(char c) { return static_cast<unsigned char>(c) <= 0x20; }

bool is_tab_or_newline(char c) { return c == '\t' || c == '\n' || c == '\r'; }

std::string_view trim_c0_control_or_space(std::string_view input) {
  while (!input.empty() && is_c0_control_or_space(input.front())) input.remove_prefix(1);
  while (!input.empty() && is_c0_control_or_space(input.back())) input.remove_suffix(1);
  return input;
}

// Tabs and newlines anywhere are dropped, so "ja\tvascript:" is "javascript:" here just as
// it is in a browser.
std::string without_tabs_and_newlines(std::string_view input) {
  std::string out;
  out.reserve(input.size());
  for (char c : input) {
    if (!is_tab_or_newline(c)) out += c;
  }
  return out;
}

}  // namespace

std::expected<UrlRecord, UrlError> parse_url_record(std::string_view input, const UrlRecord* base) {
  std::string repaired;
  if (!text::is_valid_utf8(input)) {
    repaired = text::to_valid_utf8(input);
    input = repaired;
  }
  const std::string cleaned = without_tabs_and_newlines(trim_c0_control_or_space(input));
  return UrlStateMachine(cleaned, base).run();
}

}  // namespace tavrell_downloader::web::url
