#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "logging/logging_error.hpp"
#include "platform/append_file.hpp"

// The log keeps one file per UTC day, "tvx-invoice-downloader.YYYY-MM-DD.log"; retention
// recognizes the program's own files by that name alone.
namespace tavrell_downloader::logging {

// The name of the day file of `date` ("YYYY-MM-DD").
std::string day_file_name(std::string_view date);

std::filesystem::path day_file_path(const std::filesystem::path& directory, std::string_view date);

// The date text of a day file's name, or nothing when `name` is not exactly the name of a
// day file of a real calendar date (letter case included).
std::optional<std::string> owned_log_date(std::string_view name);

// Opens the day file of `date` for appending, creating it (and, when the first attempt
// fails, the folder with its parents) as needed. The file never switches days by itself.
std::expected<platform::AppendFile, LoggingError> build_log_appender(
    const std::filesystem::path& directory, std::string_view date);

}  // namespace tavrell_downloader::logging
