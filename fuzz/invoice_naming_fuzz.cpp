// The first line is an order date as the overview writes it, the rest an invoice number or
// id from the portal: every name built from them must be one plain, portable file name in
// the year folder.
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "calendar/date.hpp"
#include "paths/app_paths.hpp"

namespace {

namespace fs = std::filesystem;
using tavrell_downloader::paths::AppPaths;

bool is_portable_name_character(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
         c == '~' || c == '.';
}

void check_relative_path(const fs::path& path, tavrell_downloader::calendar::Date order_date) {
  const std::string year = path.parent_path().string();
  const std::string name = path.filename().string();
  if (year != std::to_string(static_cast<int>(order_date.year())) || path != fs::path{year} / name) {
    __builtin_trap();
  }
  if (name.empty() || name.size() > 255 || name == "." || name == ".." ||
      !std::ranges::all_of(name, is_portable_name_character)) {
    __builtin_trap();
  }
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  __builtin_trap();
}

// Undoes the fallback escaping, so that the fuzzer can check it is one-to-one: two ids that
// differ only in letter case must never share a file on a case-insensitive file system.
std::string unescaped_fallback_id(std::string_view name, tavrell_downloader::calendar::Date order_date) {
  const std::string prefix = tavrell_downloader::calendar::format_iso_date(order_date) + "_invoice-";
  if (!name.starts_with(prefix) || !name.ends_with(".pdf")) __builtin_trap();
  const std::string_view escaped = name.substr(prefix.size(), name.size() - prefix.size() - 4);
  std::string id;
  for (std::size_t i = 0; i < escaped.size(); ++i) {
    if (escaped[i] >= 'A' && escaped[i] <= 'Z') __builtin_trap();
    if (escaped[i] != '~') {
      id.push_back(escaped[i]);
      continue;
    }
    if (i + 2 >= escaped.size()) __builtin_trap();
    id.push_back(static_cast<char>(hex_digit(escaped[i + 1]) * 16 + hex_digit(escaped[i + 2])));
    i += 2;
  }
  return id;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace std::chrono;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t newline = input.find('\n');
  const auto parsed_date = tavrell_downloader::calendar::parse_dotted_date(input.substr(0, newline));
  const auto order_date = parsed_date.value_or(year_month_day{year{2024}, March, day{15}});
  const std::string_view text = newline == std::string_view::npos ? input : input.substr(newline + 1);
  if (const auto numbered = AppPaths::numbered_invoice_relative_path(order_date, text)) {
    check_relative_path(*numbered, order_date);
  }
  if (const auto fallback = AppPaths::fallback_invoice_relative_path(order_date, text)) {
    check_relative_path(*fallback, order_date);
    if (unescaped_fallback_id(fallback->filename().string(), order_date) != text) __builtin_trap();
  }
  return 0;
}
