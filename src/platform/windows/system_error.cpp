#include "platform/windows/system_error.hpp"

#include <string>

#include "platform/windows/wide_text.hpp"

namespace tavrell_downloader::platform::windows {
namespace {

std::errc portable_condition(DWORD code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
      return std::errc::no_such_file_or_directory;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return std::errc::file_exists;
    case ERROR_ACCESS_DENIED:
    case ERROR_PRIVILEGE_NOT_HELD:
      return std::errc::permission_denied;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return std::errc::resource_unavailable_try_again;
    case ERROR_DIRECTORY:
      return std::errc::not_a_directory;
    case ERROR_DIR_NOT_EMPTY:
      return std::errc::directory_not_empty;
    case ERROR_NOT_SAME_DEVICE:
      return std::errc::cross_device_link;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return std::errc::no_space_on_device;
    case ERROR_FILENAME_EXCED_RANGE:
      return std::errc::filename_too_long;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return std::errc::not_enough_memory;
    case ERROR_INVALID_NAME:
    case ERROR_INVALID_PARAMETER:
      return std::errc::invalid_argument;
    case ERROR_NOT_SUPPORTED:
    case ERROR_CALL_NOT_IMPLEMENTED:
      return std::errc::not_supported;
    case ERROR_BROKEN_PIPE:
    case ERROR_HANDLE_EOF:
      return std::errc::io_error;
    default:
      return std::errc{};
  }
}

class WindowsCategory final : public std::error_category {
 public:
  const char* name() const noexcept override { return "windows"; }

  std::string message(int code) const override {
    wchar_t* text = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string message = "Windows error " + std::to_string(static_cast<DWORD>(code));
    if (length > 0) {
      if (auto described = to_utf8(std::wstring_view{text, length})) {
        while (!described->empty() && (described->back() == '\n' || described->back() == '\r')) described->pop_back();
        message += ": " + *described;
      }
    }
    ::LocalFree(text);
    return message;
  }

  std::error_condition default_error_condition(int code) const noexcept override {
    const std::errc condition = portable_condition(static_cast<DWORD>(code));
    if (condition == std::errc{}) return {code, *this};
    return std::make_error_condition(condition);
  }
};

}  // namespace

const std::error_category& windows_category() noexcept {
  static const WindowsCategory category;
  return category;
}

}  // namespace tavrell_downloader::platform::windows
