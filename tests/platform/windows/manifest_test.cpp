// What the executables' embedded application manifest asks of Windows, read from the built
// executables as Windows' loader finds it: UTF-8 as the process's code page (the C library's
// narrow calls and environment then speak the program's own encoding), paths past 260
// characters, and Windows 10 and 11.

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace tavrell_downloader::platform {
namespace {

class LoadedAsData {
 public:
  explicit LoadedAsData(const std::filesystem::path& file)
      : module_(::LoadLibraryExW(file.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE)) {}
  ~LoadedAsData() {
    if (module_ != nullptr) ::FreeLibrary(module_);
  }
  LoadedAsData(const LoadedAsData&) = delete;
  LoadedAsData& operator=(const LoadedAsData&) = delete;

  HMODULE module() const { return module_; }

 private:
  HMODULE module_;
};

// The manifest the loader applies to a process: resource 1 of type RT_MANIFEST.
std::string process_manifest(const LoadedAsData& executable) {
  HRSRC resource = ::FindResourceW(executable.module(), MAKEINTRESOURCEW(1), RT_MANIFEST);
  if (resource == nullptr) return {};
  HGLOBAL loaded = ::LoadResource(executable.module(), resource);
  const void* bytes = loaded != nullptr ? ::LockResource(loaded) : nullptr;
  if (bytes == nullptr) return {};
  return std::string(static_cast<const char*>(bytes), ::SizeofResource(executable.module(), resource));
}

TEST(ExecutableManifest, AsksForUtf8LongPathsAndWindows10And11) {
  for (const char* name : {"tvx-invoice-downloader.exe", "tvx-invoice-downloader-testportal.exe"}) {
    SCOPED_TRACE(name);
    const std::filesystem::path executable = std::filesystem::path(TAVRELL_BINARY_DIR) / "src" / name;
    const LoadedAsData loaded(executable);
    ASSERT_NE(loaded.module(), nullptr) << "cannot load " << executable.string();
    const std::string manifest = process_manifest(loaded);
    EXPECT_TRUE(manifest.contains(">UTF-8</activeCodePage>")) << manifest;
    EXPECT_TRUE(manifest.contains(">true</longPathAware>")) << manifest;
    // Windows 10's identifier, which Windows 11 shares.
    EXPECT_TRUE(manifest.contains("<supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"/>")) << manifest;
    EXPECT_TRUE(manifest.contains("level=\"asInvoker\"")) << manifest;
  }
}

}  // namespace
}  // namespace tavrell_downloader::platform
