#include "platform/append_file.hpp"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include <utility>

namespace tavrell_downloader::platform {
namespace {

std::error_code last_error() { return {errno, std::generic_category()}; }

std::expected<int, std::error_code> open_for_append(const std::filesystem::path& path, int extra_flags) {
  int descriptor = -1;
  do {
    descriptor = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | extra_flags, 0666);
  } while (descriptor < 0 && errno == EINTR);
  if (descriptor < 0) return std::unexpected(last_error());
  return descriptor;
}

}  // namespace

std::expected<AppendFile, std::error_code> AppendFile::open_or_create(const std::filesystem::path& path) {
  const auto descriptor = open_for_append(path, O_CREAT);
  if (!descriptor) return std::unexpected(descriptor.error());
  return AppendFile{*descriptor};
}

std::expected<AppendFile, std::error_code> AppendFile::open_existing(const std::filesystem::path& path) {
  const auto descriptor = open_for_append(path, 0);
  if (!descriptor) return std::unexpected(descriptor.error());
  return AppendFile{*descriptor};
}

AppendFile::AppendFile(AppendFile&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)) {}

AppendFile& AppendFile::operator=(AppendFile&& other) noexcept {
  if (this != &other) {
    if (descriptor_ >= 0) ::close(descriptor_);
    descriptor_ = std::exchange(other.descriptor_, -1);
  }
  return *this;
}

AppendFile::~AppendFile() {
  if (descriptor_ >= 0) ::close(descriptor_);
}

std::expected<void, std::error_code> AppendFile::write_all(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(descriptor_, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(last_error());
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

}  // namespace tavrell_downloader::platform
