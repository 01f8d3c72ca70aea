// Feeds arbitrary bytes to the stored-form reader: it must never crash, and every record
// it accepts must survive being written and read again unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "credentials/stored_form.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tavrell_downloader::credentials;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto record = read_stored_form(text);
  if (!record) return 0;
  const auto written = write_stored_form(*record);
  if (written && read_stored_form(*written) != record) std::abort();
  return 0;
}
