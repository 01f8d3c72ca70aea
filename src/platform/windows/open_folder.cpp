#include "platform/open_folder.hpp"

#include <windows.h>
#include <objbase.h>
#include <shellapi.h>

#include <string>

#include "platform/windows/shell_open_result.hpp"
#include "platform/windows/wide_text.hpp"

namespace tavrell_downloader::platform {
namespace {

class FolderOpenerCategory final : public std::error_category {
 public:
  const char* name() const noexcept override { return "folder opener"; }
  std::string message(int status) const override {
    return "the shell could not open the folder (code " + std::to_string(status) + ")";
  }
};

// The shell may hand the request to extensions that need COM on the calling thread.
class ComForThisCall {
 public:
  ComForThisCall()
      : initialized_(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE))) {}
  ~ComForThisCall() {
    if (initialized_) ::CoUninitialize();
  }
  ComForThisCall(const ComForThisCall&) = delete;
  ComForThisCall& operator=(const ComForThisCall&) = delete;

 private:
  bool initialized_;
};

}  // namespace

const std::error_category& folder_opener_category() {
  static const FolderOpenerCategory category;
  return category;
}

namespace windows {

std::expected<void, std::error_code> shell_open_result(HINSTANCE result) {
  const auto code = reinterpret_cast<INT_PTR>(result);
  if (code > 32) return {};
  return std::unexpected(std::error_code(static_cast<int>(code), folder_opener_category()));
}

}  // namespace windows

std::expected<void, std::error_code> open_folder(const std::filesystem::path& folder) {
  const ComForThisCall com;
  // The folder goes to Explorer as the document to open: no command line is built, so no
  // character of the path is interpreted, and Explorer has no output of ours to disturb.
  const std::wstring target = std::filesystem::path{folder}.make_preferred().native();
  return windows::shell_open_result(::ShellExecuteW(nullptr, L"open", target.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
}

}  // namespace tavrell_downloader::platform
