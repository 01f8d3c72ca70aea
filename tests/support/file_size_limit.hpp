#pragma once

#include <cstdint>
#include <memory>

namespace tavrell_downloader::testing {

// A limit on the size of files this process writes, lifted again when the object goes, so
// that a write fails the way a full disk makes it fail; file permissions would not do, since
// the tests may run as root. POSIX has it (RLIMIT_FSIZE); Windows has nothing alike, and
// there `available()` is false.
class FileSizeLimit {
 public:
  static bool available();

  explicit FileSizeLimit(std::uint64_t bytes);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  struct Saved;
  std::unique_ptr<Saved> saved_;
};

inline constexpr const char* no_file_size_limit_here = "this system cannot limit the size of the files a process writes";

}  // namespace tavrell_downloader::testing
