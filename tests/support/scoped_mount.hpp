#pragma once

#include <expected>
#include <filesystem>
#include <system_error>

namespace tavrell_downloader::testing {

// A file system mounted on a folder for the life of the object. Only root may mount, so a
// test that uses it skips when it does not run as root; a root that may not mount (a
// container without the capability) is a fault inside scripts/test and a reason to skip by
// hand outside it, as with the Secret Service.
class ScopedMount {
 public:
  // A fresh tmpfs of `bytes` bytes on `folder`, which must exist.
  static std::expected<ScopedMount, std::error_code> tmpfs(const std::filesystem::path& folder, std::size_t bytes);
  // `source` seen a second time at `folder`, which must exist.
  static std::expected<ScopedMount, std::error_code> bind(const std::filesystem::path& source,
                                                          const std::filesystem::path& folder);

  ScopedMount(ScopedMount&& other) noexcept;
  ScopedMount& operator=(ScopedMount&&) = delete;
  ScopedMount(const ScopedMount&) = delete;
  ScopedMount& operator=(const ScopedMount&) = delete;
  // Detaches the mount even while a file in it is still open.
  ~ScopedMount();

 private:
  explicit ScopedMount(std::filesystem::path folder) : folder_(std::move(folder)) {}

  std::filesystem::path folder_;
};

// Writes a file named `name` into `folder` until its file system has no room left.
void fill_file_system(const std::filesystem::path& folder, const std::filesystem::path& name);

}  // namespace tavrell_downloader::testing
