// The first line of the input is the Content-Type header, the rest the body; the decoded
// text must always be valid UTF-8.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "text/utf8.hpp"
#include "web/encoding/decode.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t line_end = input.find('\n');
  const std::string_view content_type = input.substr(0, line_end);
  const std::string_view body = line_end == std::string_view::npos ? std::string_view() : input.substr(line_end + 1);
  if (!tavrell_downloader::text::is_valid_utf8(
          tavrell_downloader::web::encoding::decode_html_body(content_type, body))) {
    __builtin_trap();
  }
  return 0;
}
