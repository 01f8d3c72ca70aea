#include "testportal/options.hpp"

#include <charconv>
#include <string_view>

namespace tavrell_downloader::testportal {
namespace {

template <typename Number>
bool parse_number(std::string_view text, Number& value, Number minimum, Number maximum) {
  Number parsed{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
  if (error != std::errc{} || end != text.data() + text.size() || parsed < minimum || parsed > maximum) {
    return false;
  }
  value = parsed;
  return true;
}

}  // namespace

const char* const usage =
    "Usage: tvx-testportal [--port N] [--http] [--host ADDRESS] [--orders-per-year N]\n"
    "                      [--orders-this-year N] [--uniform] [--invoice-size BYTES]\n"
    "                      [--request-log FILE]\n"
    "Serves a sample customer account like the print shop's portal on this machine until\n"
    "interrupted (Ctrl+C). HTTPS by default, with the test CA printed on start.\n"
    "  --uniform           every order has exactly one final invoice\n"
    "  --request-log FILE  appends a line per request: sequence, connection, arrival\n"
    "                      (monotonic clock, ns), method, target\n";

ParsedOptions parse_options(std::span<char* const> arguments) {
  Options options;
  for (std::size_t index = 0; index < arguments.size(); ++index) {
    const std::string_view name = arguments[index];
    if (name == "--http") {
      options.http = true;
      continue;
    }
    if (name == "--uniform") {
      options.uniform = true;
      continue;
    }
    if (name == "--help" || name == "-h") {
      options.help = true;
      continue;
    }
    if (index + 1 >= arguments.size()) {
      return {std::nullopt, "unknown option or missing value: " + std::string(name)};
    }
    const std::string_view value = arguments[++index];
    bool valid = false;
    if (name == "--port") {
      valid = parse_number(value, options.port, 0, 65535);
    } else if (name == "--host") {
      options.host = value;
      valid = !value.empty();
    } else if (name == "--orders-per-year") {
      valid = parse_number(value, options.orders_per_year, 1, 10'000);
    } else if (name == "--orders-this-year") {
      int count = 0;
      valid = parse_number(value, count, 0, 10'000);
      options.orders_this_year = count;
    } else if (name == "--request-log") {
      options.request_log = value;
      valid = !value.empty();
    } else if (name == "--invoice-size") {
      valid = parse_number<std::uint64_t>(value, options.invoice_size, 0, std::uint64_t{1} << 40);
    } else {
      return {std::nullopt, "unknown option: " + std::string(name)};
    }
    if (!valid) {
      return {std::nullopt, "invalid value for " + std::string(name) + ": " + std::string(value)};
    }
  }
  return {options, {}};
}

}  // namespace tavrell_downloader::testportal
