#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace tavrell_downloader::testportal {

struct Options {
  int port = 8443;
  bool http = false;
  std::string host = "127.0.0.1";
  int orders_per_year = 20;
  // Orders of the current year; absent: as many as in every other year.
  std::optional<int> orders_this_year;
  // Every order with exactly one final invoice, none open or preliminary only.
  bool uniform = false;
  std::uint64_t invoice_size = 0;
  // Where every request is appended as one line while the portal runs; empty: nowhere.
  std::string request_log;
  bool help = false;
};

// The options of the command line, or the text of what was wrong with it.
struct ParsedOptions {
  std::optional<Options> options;
  std::string error;
};

ParsedOptions parse_options(std::span<char* const> arguments);

extern const char* const usage;

}  // namespace tavrell_downloader::testportal
