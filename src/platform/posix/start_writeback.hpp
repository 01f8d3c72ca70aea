#pragma once

#include <cstdint>

namespace tavrell_downloader::platform::posix {

// Asks the system to start writing the given range of a file to its storage now, without
// waiting. It is only a hint: a later fsync still waits for the data and reports any error.
// Written while a large file is still arriving, the fsync at its end has little left to do.
void start_writeback(int fd, std::uint64_t offset, std::uint64_t length);

}  // namespace tavrell_downloader::platform::posix
