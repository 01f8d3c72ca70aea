#include "platform/temporary_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cstdint>
#include <fstream>
#include <optional>
#include <string>

#include "error/try.hpp"
#include "platform/directories.hpp"
#include "platform/folder_sync_failures.hpp"
#include "platform/interruption.hpp"
#include "platform/posix/background_sync.hpp"
#include "platform/posix/deferred_interruptions.hpp"
#include "platform/posix/last_error.hpp"
#include "platform/posix/unique_fd.hpp"
#include "platform/posix/write_all.hpp"
#include "platform/rename.hpp"
#include "platform/temporary_name.hpp"

namespace tavrell_downloader::platform {
namespace {

namespace fs = std::filesystem;

// Enough attempts that only a folder full of our own leftovers, or an attacker who can
// predict the generator, can exhaust them.
constexpr int max_name_attempts = 100;

// How much written data may wait before a sync is asked for in the background; a small
// invoice never reaches it and is synced at once when it is published.
constexpr std::uint64_t background_sync_step = 32 * 1024 * 1024;

// What open() with 0666 would give a new file: the umask is read from the kernel's report,
// since asking umask() means changing it for a moment under the other threads' feet.
mode_t default_file_mode() {
  constexpr std::string_view label = "Umask:";
  mode_t mask = 022;
  bool found = false;
  std::ifstream status{"/proc/self/status"};
  for (std::string line; !found && std::getline(status, line);) {
    if (!line.starts_with(label)) continue;
    const std::size_t digits = line.find_first_not_of(" \t", label.size());
    found = digits != std::string::npos &&
            std::from_chars(line.data() + digits, line.data() + line.size(), mask, 8).ec == std::errc{};
  }
  if (!found) {
    mask = ::umask(022);
    ::umask(mask);
  }
  return static_cast<mode_t>(0666 & ~mask);
}

fs::path parent_folder(const fs::path& path) {
  fs::path parent = path.parent_path();
  return parent.empty() ? fs::path{"."} : parent;
}

}  // namespace

struct TemporaryFile::State {
  fs::path path;
  posix::UniqueFd fd;
  std::optional<DeleteOnInterruption> delete_on_interruption;  // until published
  std::uint64_t written = 0;         // bytes in the file
  std::uint64_t sync_asked_at = 0;   // bytes in the file when a sync was last asked for
  std::optional<posix::BackgroundSync> background_sync;  // started once the file grows large

  ~State() {
    background_sync.reset();  // it uses the descriptor until it is gone
    if (path.empty()) return;  // published
    fd = posix::UniqueFd{};
    ::unlink(path.c_str());
  }
};

TemporaryFile::TemporaryFile(std::unique_ptr<State> state) : state_(std::move(state)) {}
TemporaryFile::~TemporaryFile() = default;
TemporaryFile::TemporaryFile(TemporaryFile&&) noexcept = default;
TemporaryFile& TemporaryFile::operator=(TemporaryFile&&) noexcept = default;

const fs::path& TemporaryFile::path() const { return state_->path; }

std::expected<TemporaryFile, std::error_code> TemporaryFile::create_in(const fs::path& directory) {
  for (int attempt = 0; attempt < max_name_attempts; ++attempt) {
    fs::path path = directory / random_temporary_name();
    // An interruption between creating the file and registering it would leave it behind.
    const posix::DeferredInterruptions deferred;
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
      auto state = std::make_unique<State>();
      state->path = std::move(path);
      state->fd = posix::UniqueFd{fd};
      state->delete_on_interruption.emplace(state->path);
      return TemporaryFile{std::move(state)};
    }
    if (errno != EEXIST) return std::unexpected(posix::last_error());
  }
  return std::unexpected(std::make_error_code(std::errc::file_exists));
}

std::expected<void, std::error_code> TemporaryFile::write_all(std::string_view bytes) {
  TRY(posix::write_all(state_->fd.get(), bytes));
  State& state = *state_;
  state.written += bytes.size();
  if (state.written - state.sync_asked_at >= background_sync_step) {
    if (!state.background_sync) state.background_sync.emplace(state.fd.get());
    state.background_sync->request();
    state.sync_asked_at = state.written;
  }
  return {};
}

std::expected<std::size_t, std::error_code> TemporaryFile::read_at(std::uint64_t offset,
                                                                   std::span<char> buffer) const {
  for (;;) {
    const ssize_t count = ::pread(state_->fd.get(), buffer.data(), buffer.size(), static_cast<off_t>(offset));
    if (count >= 0) return static_cast<std::size_t>(count);
    if (errno != EINTR) return std::unexpected(posix::last_error());
  }
}

std::expected<void, std::error_code> TemporaryFile::use_default_permissions() {
  if (::fchmod(state_->fd.get(), default_file_mode()) != 0) return std::unexpected(posix::last_error());
  return {};
}

std::expected<void, PublishError> TemporaryFile::publish(const fs::path& destination, Replace replace,
                                                         const crash_test::PublishCrashPoints& crash_points) && {
  // Taking the state makes this object empty; should a step fail, the state's destructor
  // deletes the file on the way out.
  std::unique_ptr<State> state = std::move(state_);
  using enum PublishError::Step;

  if (state->background_sync) {
    auto synced = state->background_sync->finish();
    if (!synced) return std::unexpected(PublishError{SyncFile, synced.error()});
  }
  if (::fsync(state->fd.get()) != 0) return std::unexpected(PublishError{SyncFile, posix::last_error()});
  crash_test::pass_crash_point(crash_points.after_file_sync);
  // Some file systems (NFS) report a failed write-back only when the file is closed.
  if (::close(state->fd.release()) != 0) return std::unexpected(PublishError{CloseFile, posix::last_error()});

  auto moved = replace == Replace::Existing ? rename_replacing(state->path, destination)
                                            : rename_without_replacing(state->path, destination);
  if (!moved) return std::unexpected(PublishError{Rename, moved.error()});
  state->path.clear();
  state->delete_on_interruption.reset();
  crash_test::pass_crash_point(crash_points.after_rename);

  const fs::path folder = parent_folder(destination);
  if (auto synced = sync_directory(folder); !synced) note_folder_sync_failure(folder, synced.error());
  crash_test::pass_crash_point(crash_points.after_folder_sync);
  return {};
}

}  // namespace tavrell_downloader::platform
