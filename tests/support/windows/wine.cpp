#include "support/wine.hpp"

#include <windows.h>

namespace tavrell_downloader::testing {

// wine's ntdll exports its version; Windows' does not.
bool running_under_wine() {
  const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

}  // namespace tavrell_downloader::testing
