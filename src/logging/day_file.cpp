#include "logging/day_file.hpp"

#include "calendar/date.hpp"
#include "platform/directories.hpp"

namespace tavrell_downloader::logging {
namespace {

constexpr std::string_view name_prefix = "tvx-invoice-downloader.";
constexpr std::string_view name_suffix = ".log";

}  // namespace

std::string day_file_name(std::string_view date) {
  std::string name{name_prefix};
  name += date;
  name += name_suffix;
  return name;
}

std::filesystem::path day_file_path(const std::filesystem::path& directory, std::string_view date) {
  return directory / day_file_name(date);
}

std::optional<std::string> owned_log_date(std::string_view name) {
  // The length check comes first: the prefix and the suffix share the full stop of
  // "tvx-invoice-downloader.log", which is no day file.
  if (name.size() < name_prefix.size() + name_suffix.size() || !name.starts_with(name_prefix) ||
      !name.ends_with(name_suffix)) {
    return std::nullopt;
  }
  name.remove_prefix(name_prefix.size());
  name.remove_suffix(name_suffix.size());
  // The strict ISO reader accepts exactly four, two and two ASCII digits of a real day.
  if (!calendar::parse_iso_date(name)) return std::nullopt;
  return std::string{name};
}

std::expected<platform::AppendFile, LoggingError> build_log_appender(
    const std::filesystem::path& directory, std::string_view date) {
  const auto path = day_file_path(directory, date);
  if (auto file = platform::AppendFile::open_or_create(path)) return std::move(*file);
  // The folder may have been removed while the program ran.
  if (auto created = platform::create_directory_tree(directory); !created) {
    return std::unexpected(LoggingError{LoggingError::Kind::OpenLogFile, created.error()});
  }
  auto file = platform::AppendFile::open_or_create(path);
  if (!file) return std::unexpected(LoggingError{LoggingError::Kind::OpenLogFile, file.error()});
  return std::move(*file);
}

}  // namespace tavrell_downloader::logging
