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
  // Whether any byte handed out was a NUL. The JSON parser takes one for the end of its
  // input and would accept whatever follows; no JSON text holds one, so the file is torn
  // (zeros where the data never reached the disk) or two files run together.
  bool held_nul_byte() const { return held_nul_byte_; }

 protected:
  int_type underflow() override;

 private:
  platform::ReadableFile& file_;
  std::array<char, 8 * 1024> buffer_{};
  std::error_code error_;
  bool held_nul_byte_ = false;
};

}  // namespace tavrell_downloader::state
