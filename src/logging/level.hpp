#pragma once

#include <string_view>

namespace tavrell_downloader::logging {

enum class Level { Error, Warn, Info, Debug, Trace };

// The level as it stands in a log line: five characters, right-aligned.
constexpr std::string_view level_label(Level level) {
  switch (level) {
    case Level::Error:
      return "ERROR";
    case Level::Warn:
      return " WARN";
    case Level::Info:
      return " INFO";
    case Level::Debug:
      return "DEBUG";
    case Level::Trace:
      return "TRACE";
  }
  return "?????";
}

}  // namespace tavrell_downloader::logging
