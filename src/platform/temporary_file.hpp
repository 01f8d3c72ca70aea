#pragma once

#include <expected>
#include <filesystem>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <system_error>

#include "crash_test/crash_point.hpp"

namespace tavrell_downloader::platform {

// Whether publishing may replace a file that already has the final name.
enum class Replace { Never, Existing };

// Where a durable publication stopped, and why.
struct PublishError {
  enum class Step {
    SyncFile,       // the contents could not be forced to stable storage; nothing published
    CloseFile,      // closing reported a failure; nothing published
    Rename,         // the move to the final name failed; nothing published
  };

  Step step;
  std::error_code cause;
};

// A new file that only this object knows about: created exclusively in a given folder under
// a name ".tmp" followed by six random letters or digits, written, and then either moved to
// its final name (publish) or closed and deleted when the object goes away, or when an
// interruption (SIGINT, SIGTERM, SIGHUP) ends the process first. So a final name only ever
// holds a complete file, and no failure leaves a half-written one behind.
class TemporaryFile {
 public:
  // Never opens an existing file or follows a symbolic link; a name that is taken is
  // replaced by a fresh random one.
  [[nodiscard]] static std::expected<TemporaryFile, std::error_code> create_in(
      const std::filesystem::path& directory);

  ~TemporaryFile();
  TemporaryFile(TemporaryFile&&) noexcept;
  TemporaryFile& operator=(TemporaryFile&&) noexcept;

  const std::filesystem::path& path() const;

  // Writes every byte, unbuffered.
  [[nodiscard]] std::expected<void, std::error_code> write_all(std::string_view bytes);

  // Reads back what was written, from `offset` on, up to buffer.size() bytes; 0 at the end.
  // Later writes still go to the end of the file.
  [[nodiscard]] std::expected<std::size_t, std::error_code> read_at(std::uint64_t offset,
                                                                    std::span<char> buffer) const;

  // Until this is called the file is private to the user, so that nobody else can open it
  // while it is incomplete. Then it gets the permissions any new file of the user's gets
  // (0666 less the umask), for a file that is to be handed over to the user, such as an
  // invoice; the history stays private.
  [[nodiscard]] std::expected<void, std::error_code> use_default_permissions();

  // Forces the contents to stable storage, closes the file, moves it to `destination` (which
  // must be in the same folder or at least on the same file system) and forces the folder
  // entry to stable storage, so that a published file survives a power cut before anyone
  // records it as published. On a failure before the move the file is deleted. Once moved,
  // the file is published: should the folder refuse the sync, that is noted as a
  // FolderSyncFailure and the publication still succeeds. With Replace::Never an existing
  // destination of any kind fails the move with "file exists". `crash_points` name the
  // steps for crash tests.
  [[nodiscard]] std::expected<void, PublishError> publish(const std::filesystem::path& destination, Replace replace,
                                                          const crash_test::PublishCrashPoints& crash_points) &&;

 private:
  struct State;
  explicit TemporaryFile(std::unique_ptr<State> state);

  std::unique_ptr<State> state_;
};

}  // namespace tavrell_downloader::platform
