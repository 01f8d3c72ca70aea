#include "state/buffered_file_writer.hpp"

#include <algorithm>

#include "error/try.hpp"

namespace tavrell_downloader::state {

std::expected<void, std::error_code> BufferedFileWriter::write(std::string_view bytes) {
  while (!bytes.empty()) {
    if (used_ == buffer_.size()) TRY(flush());
    const std::size_t count = std::min(bytes.size(), buffer_.size() - used_);
    std::copy_n(bytes.data(), count, buffer_.data() + used_);
    used_ += count;
    bytes.remove_prefix(count);
  }
  return {};
}

std::expected<void, std::error_code> BufferedFileWriter::flush() {
  if (used_ == 0) return {};
  TRY(file_.write_all(std::string_view{buffer_.data(), used_}));
  used_ = 0;
  return {};
}

}  // namespace tavrell_downloader::state
