#pragma once

#include <expected>
#include <filesystem>
#include <memory>
#include <string_view>
#include <system_error>

namespace tavrell_downloader::platform {

// A file opened for appending, written straight to the operating system with no buffer of
// its own, so that a line handed to `write_all` is in the file when the call returns.
class AppendFile {
 public:
  // Creates the file when it is missing.
  [[nodiscard]] static std::expected<AppendFile, std::error_code> open_or_create(
      const std::filesystem::path& path);
  // Fails when the file is missing; never creates it.
  [[nodiscard]] static std::expected<AppendFile, std::error_code> open_existing(
      const std::filesystem::path& path);

  ~AppendFile();
  AppendFile(AppendFile&&) noexcept;
  AppendFile& operator=(AppendFile&&) noexcept;

  [[nodiscard]] std::expected<void, std::error_code> write_all(std::string_view bytes);

 private:
  struct State;
  explicit AppendFile(std::unique_ptr<State> state);

  std::unique_ptr<State> state_;
};

}  // namespace tavrell_downloader::platform
