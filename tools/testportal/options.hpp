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
  std::uint64_t invoice_size = 0;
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
