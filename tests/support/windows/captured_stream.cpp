#include "support/captured_stream.hpp"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cstdio>
#include <stdexcept>

#include "support/file_text.hpp"

// The program writes its lines through the Windows standard handles and the C library
// through its descriptors: both are pointed at the file while the object lives.
namespace tavrell_downloader::testing {
namespace {

std::filesystem::path capture_path(const TempDir& folder) { return folder.path() / "captured"; }

DWORD standard_handle_of(int descriptor) {
  switch (descriptor) {
    case 0: return STD_INPUT_HANDLE;
    case 1: return STD_OUTPUT_HANDLE;
    case 2: return STD_ERROR_HANDLE;
    default: throw std::runtime_error("no standard handle for this descriptor");
  }
}

}  // namespace

CapturedStream::CapturedStream(int descriptor) : descriptor_(descriptor), saved_descriptor_(::_dup(descriptor)) {
  std::fflush(nullptr);
  const int file = ::_wopen(capture_path(folder_).c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY,
                            _S_IREAD | _S_IWRITE);
  if (file < 0 || ::_dup2(file, descriptor_) < 0) {
    if (file >= 0) ::_close(file);
    if (saved_descriptor_ >= 0) ::_close(saved_descriptor_);
    throw std::runtime_error("could not capture an output stream");
  }
  ::_close(file);
  saved_handle_ = ::GetStdHandle(standard_handle_of(descriptor_));
  ::SetStdHandle(standard_handle_of(descriptor_), reinterpret_cast<HANDLE>(::_get_osfhandle(descriptor_)));
}

CapturedStream::~CapturedStream() {
  std::fflush(nullptr);
  ::SetStdHandle(standard_handle_of(descriptor_), saved_handle_);
  if (saved_descriptor_ >= 0) {
    ::_dup2(saved_descriptor_, descriptor_);
    ::_close(saved_descriptor_);
  }
}

std::string CapturedStream::text() const { return read_file_text(capture_path(folder_)); }

}  // namespace tavrell_downloader::testing
