#include "platform/open_folder.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/posix/last_error.hpp"

namespace tavrell_downloader::platform {
namespace {

class FolderOpenerCategory final : public std::error_category {
 public:
  const char* name() const noexcept override { return "folder opener"; }
  std::string message(int status) const override {
    return "the folder opener failed with status " + std::to_string(status);
  }
};

// Standard input, output and error of the helper all lead to /dev/null.
class QuietStreams {
 public:
  QuietStreams() {
    posix_spawn_file_actions_init(&actions_);
    posix_spawn_file_actions_addopen(&actions_, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions_, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions_, 2, "/dev/null", O_WRONLY, 0);
  }
  ~QuietStreams() { posix_spawn_file_actions_destroy(&actions_); }
  QuietStreams(const QuietStreams&) = delete;
  QuietStreams& operator=(const QuietStreams&) = delete;

  const posix_spawn_file_actions_t* get() const { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_{};
};

std::expected<int, std::error_code> wait_for(pid_t child) {
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return std::unexpected(posix::last_error());
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return 128 + WTERMSIG(status);
}

}  // namespace

const std::error_category& folder_opener_category() {
  static const FolderOpenerCategory category;
  return category;
}

std::expected<void, std::error_code> open_folder(const std::filesystem::path& folder) {
  std::string program = "xdg-open";
  std::string argument = folder.string();
  char* argv[] = {program.data(), argument.data(), nullptr};
  const QuietStreams streams;
  pid_t child = -1;
  if (const int failed = ::posix_spawnp(&child, argv[0], streams.get(), nullptr, argv, environ)) {
    return std::unexpected(std::error_code(failed, std::system_category()));
  }
  const auto status = wait_for(child);
  if (!status) return std::unexpected(status.error());
  if (*status != 0) return std::unexpected(std::error_code(*status, folder_opener_category()));
  return {};
}

}  // namespace tavrell_downloader::platform
