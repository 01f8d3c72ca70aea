#include "support/file_size_limit.hpp"

#include <stdexcept>

namespace tavrell_downloader::testing {

struct FileSizeLimit::Saved {};

bool FileSizeLimit::available() { return false; }

FileSizeLimit::FileSizeLimit(std::uint64_t) { throw std::logic_error(no_file_size_limit_here); }

FileSizeLimit::~FileSizeLimit() = default;

}  // namespace tavrell_downloader::testing
