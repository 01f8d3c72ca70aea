#pragma once

#include <array>
#include <streambuf>
#include <system_error>

#include "platform/readable_file.hpp"

namespace tavrell_downloader::state {

// Feeds a file to a stream reader in 8 KiB reads. A read failure looks like the end of the
// file to the reader; error() tells the two apart afterwards.
class FileReadBuffer final : public std::streambuf {
 public:
  explicit FileReadBuffer(platform::ReadableFile& file) : file_(file) {}

  std::error_code error() const { return error_; }

 protected:
  int_type underflow() override;

 private:
  platform::ReadableFile& file_;
  std::array<char, 8 * 1024> buffer_{};
  std::error_code error_;
};

}  // namespace tavrell_downloader::state
