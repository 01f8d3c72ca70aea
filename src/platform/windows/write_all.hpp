#pragma once

#include <windows.h>

#include <algorithm>
#include <expected>
#include <string_view>
#include <system_error>

#include "platform/windows/system_error.hpp"

namespace tavrell_downloader::platform::windows {

// Writes every byte to `handle`; WriteFile takes at most a DWORD's worth at a time and may
// take less.
inline std::expected<void, std::error_code> write_all(HANDLE handle, std::string_view bytes) {
  constexpr std::size_t largest_write = 1U << 30;
  while (!bytes.empty()) {
    DWORD written = 0;
    const auto size = static_cast<DWORD>(std::min(bytes.size(), largest_write));
    if (!::WriteFile(handle, bytes.data(), size, &written, nullptr)) return std::unexpected(last_error());
    bytes.remove_prefix(written);
  }
  return {};
}

}  // namespace tavrell_downloader::platform::windows
