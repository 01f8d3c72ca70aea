#include "platform/readable_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include "platform/posix/last_error.hpp"
#include "platform/posix/unique_fd.hpp"

namespace tavrell_downloader::platform {

struct ReadableFile::State {
  posix::UniqueFd fd;
};

ReadableFile::ReadableFile(std::unique_ptr<State> state) : state_(std::move(state)) {}
ReadableFile::~ReadableFile() = default;
ReadableFile::ReadableFile(ReadableFile&&) noexcept = default;
ReadableFile& ReadableFile::operator=(ReadableFile&&) noexcept = default;

std::expected<ReadableFile, std::error_code> ReadableFile::open(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::unexpected(posix::last_error());
  return ReadableFile{std::make_unique<State>(State{posix::UniqueFd{fd}})};
}

std::expected<std::size_t, std::error_code> ReadableFile::read(std::span<char> buffer) {
  for (;;) {
    const ssize_t count = ::read(state_->fd.get(), buffer.data(), buffer.size());
    if (count >= 0) return static_cast<std::size_t>(count);
    if (errno != EINTR) return std::unexpected(posix::last_error());
  }
}

}  // namespace tavrell_downloader::platform
