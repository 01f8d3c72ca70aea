#include "platform/append_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include "platform/posix/last_error.hpp"
#include "platform/posix/unique_fd.hpp"
#include "platform/posix/write_all.hpp"

namespace tavrell_downloader::platform {

struct AppendFile::State {
  posix::UniqueFd fd;
};

namespace {

std::expected<posix::UniqueFd, std::error_code> open_for_append(const std::filesystem::path& path,
                                                                int extra_flags) {
  int fd = -1;
  do {
    fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | extra_flags, 0600);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return std::unexpected(posix::last_error());
  return posix::UniqueFd{fd};
}

}  // namespace

AppendFile::AppendFile(std::unique_ptr<State> state) : state_(std::move(state)) {}
AppendFile::~AppendFile() = default;
AppendFile::AppendFile(AppendFile&&) noexcept = default;
AppendFile& AppendFile::operator=(AppendFile&&) noexcept = default;

std::expected<AppendFile, std::error_code> AppendFile::open_or_create(const std::filesystem::path& path) {
  auto fd = open_for_append(path, O_CREAT);
  if (!fd) return std::unexpected(fd.error());
  return AppendFile{std::make_unique<State>(std::move(*fd))};
}

std::expected<AppendFile, std::error_code> AppendFile::open_existing(const std::filesystem::path& path) {
  auto fd = open_for_append(path, 0);
  if (!fd) return std::unexpected(fd.error());
  return AppendFile{std::make_unique<State>(std::move(*fd))};
}

std::expected<void, std::error_code> AppendFile::write_all(std::string_view bytes) {
  return posix::write_all(state_->fd.get(), bytes);
}

}  // namespace tavrell_downloader::platform
