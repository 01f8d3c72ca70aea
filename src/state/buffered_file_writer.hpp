#pragma once

#include <array>
#include <cstddef>
#include <expected>
#include <string_view>
#include <system_error>

#include "platform/temporary_file.hpp"

namespace tavrell_downloader::state {

// Collects small writes into 8 KiB pieces before they reach the file.
class BufferedFileWriter {
 public:
  explicit BufferedFileWriter(platform::TemporaryFile& file) : file_(file) {}

  [[nodiscard]] std::expected<void, std::error_code> write(std::string_view bytes);
  [[nodiscard]] std::expected<void, std::error_code> flush();

 private:
  platform::TemporaryFile& file_;
  std::array<char, 8 * 1024> buffer_{};
  std::size_t used_ = 0;
};

}  // namespace tavrell_downloader::state
