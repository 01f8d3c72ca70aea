#include "state/file_read_buffer.hpp"

#include <string_view>

namespace tavrell_downloader::state {

FileReadBuffer::int_type FileReadBuffer::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  if (error_) return traits_type::eof();
  auto count = file_.read(buffer_);
  if (!count) {
    error_ = count.error();
    return traits_type::eof();
  }
  if (*count == 0) return traits_type::eof();
  if (std::string_view(buffer_.data(), *count).contains('\0')) held_nul_byte_ = true;
  setg(buffer_.data(), buffer_.data(), buffer_.data() + *count);
  return traits_type::to_int_type(*gptr());
}

}  // namespace tavrell_downloader::state
