#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "logging/event.hpp"

namespace tavrell_downloader::logging {

// One log line, line feed included:
// "2024-03-15T10:20:30.123456Z  INFO tavrell_downloader::ui: login completed save_status=Saved"
std::string format_line(const Event& event, std::chrono::system_clock::time_point time);

enum class Quoting { Quoted, Bare };

// Writes `value` so that it cannot break the line: control characters become escapes
// (\n, \r, \t, \0 or \u{1b}) and ill-formed UTF-8 becomes U+FFFD. A quoted value is
// enclosed in double quotes, with quotes and backslashes escaped too.
void append_escaped(std::string& line, std::string_view value, Quoting quoting);

}  // namespace tavrell_downloader::logging
