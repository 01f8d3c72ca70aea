#pragma once

#include <cstddef>
#include <expected>
#include <filesystem>
#include <memory>
#include <span>
#include <system_error>

namespace tavrell_downloader::platform {

// A file opened for reading from the start, closed when the object goes away.
class ReadableFile {
 public:
  [[nodiscard]] static std::expected<ReadableFile, std::error_code> open(const std::filesystem::path& path);

  ~ReadableFile();
  ReadableFile(ReadableFile&&) noexcept;
  ReadableFile& operator=(ReadableFile&&) noexcept;

  // Reads up to buffer.size() bytes; 0 means the end of the file.
  [[nodiscard]] std::expected<std::size_t, std::error_code> read(std::span<char> buffer);

 private:
  struct State;
  explicit ReadableFile(std::unique_ptr<State> state);

  std::unique_ptr<State> state_;
};

}  // namespace tavrell_downloader::platform
