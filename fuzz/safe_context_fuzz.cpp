// Any bytes as a text from the portal: what reaches the log must be valid UTF-8, short and
// free of control characters, whatever was sent.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "logging/safe_context.hpp"
#include "text/utf8.hpp"

namespace text = tavrell_downloader::text;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string safe =
      tavrell_downloader::logging::safe_context(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!text::is_valid_utf8(safe) || text::count_scalar_values(safe) > 121) __builtin_trap();
  for (std::size_t position = 0; position < safe.size();) {
    if (text::is_control_character(text::decode_next(safe, position))) __builtin_trap();
  }
  return 0;
}
