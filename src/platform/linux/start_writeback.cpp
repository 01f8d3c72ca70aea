#include "platform/posix/start_writeback.hpp"

#include <fcntl.h>

namespace tavrell_downloader::platform::posix {

void start_writeback(int fd, std::uint64_t offset, std::uint64_t length) {
  // A failure here changes nothing but the time the final fsync takes, and that fsync
  // reports every write error.
  (void)::sync_file_range(fd, static_cast<off64_t>(offset), static_cast<off64_t>(length), SYNC_FILE_RANGE_WRITE);
}

}  // namespace tavrell_downloader::platform::posix
