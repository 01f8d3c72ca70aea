#include "platform/windows/wide_text.hpp"

#include <windows.h>

namespace tavrell_downloader::platform::windows {
namespace {

// Leaves room below MAX_PATH for the 8.3 name and terminator that some APIs add themselves
// (CreateDirectoryW refuses paths past 248 characters without the prefix).
constexpr std::size_t longest_plain_path = 247;

}  // namespace

std::optional<std::wstring> to_wide(std::string_view utf8) {
  if (utf8.empty()) return std::wstring{};
  const int size = static_cast<int>(utf8.size());
  const int length = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, nullptr, 0);
  if (length <= 0) return std::nullopt;
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, wide.data(), length);
  return wide;
}

std::optional<std::string> to_utf8(std::wstring_view wide) {
  if (wide.empty()) return std::string{};
  const int size = static_cast<int>(wide.size());
  const int length =
      ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(), size, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return std::nullopt;
  std::string utf8(static_cast<std::size_t>(length), '\0');
  ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(), size, utf8.data(), length, nullptr, nullptr);
  return utf8;
}

std::wstring api_path(const std::filesystem::path& path) {
  const std::wstring& native = path.native();
  if (native.size() <= longest_plain_path || !path.is_absolute() || native.starts_with(LR"(\\?\)")) return native;
  std::wstring normal = path.lexically_normal().make_preferred().native();
  if (normal.starts_with(LR"(\\)")) return LR"(\\?\UNC\)" + normal.substr(2);
  return LR"(\\?\)" + normal;
}

}  // namespace tavrell_downloader::platform::windows
