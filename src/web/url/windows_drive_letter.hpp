#pragma once

#include <string_view>

#include "web/ascii.hpp"

// File URLs keep a drive letter ("C:" or "C|") as the first path segment on every platform,
// so that "file:///C:/.." cannot climb above the drive.
namespace tavrell_downloader::web::url {

constexpr bool is_windows_drive_letter(std::string_view text) {
  return text.size() == 2 && is_ascii_alpha(text[0]) && (text[1] == ':' || text[1] == '|');
}

constexpr bool is_normalized_windows_drive_letter(std::string_view text) {
  return is_windows_drive_letter(text) && text[1] == ':';
}

constexpr bool starts_with_windows_drive_letter(std::string_view text) {
  if (text.size() < 2 || !is_windows_drive_letter(text.substr(0, 2))) return false;
  if (text.size() == 2) return true;
  const char third = text[2];
  return third == '/' || third == '\\' || third == '?' || third == '#';
}

}  // namespace tavrell_downloader::web::url
