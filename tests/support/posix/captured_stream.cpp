#include "support/captured_stream.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>

#include "support/file_text.hpp"

namespace tavrell_downloader::testing {
namespace {

std::filesystem::path capture_path(const TempDir& folder) { return folder.path() / "captured"; }

}  // namespace

CapturedStream::CapturedStream(int descriptor) : descriptor_(descriptor), saved_descriptor_(::dup(descriptor)) {
  std::fflush(nullptr);
  const int file = ::open(capture_path(folder_).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (saved_descriptor_ < 0 || file < 0 || ::dup2(file, descriptor_) < 0) {
    throw std::runtime_error("could not capture an output stream");
  }
  ::close(file);
}

CapturedStream::~CapturedStream() {
  std::fflush(nullptr);
  ::dup2(saved_descriptor_, descriptor_);
  ::close(saved_descriptor_);
}

std::string CapturedStream::text() const { return read_file_text(capture_path(folder_)); }

}  // namespace tavrell_downloader::testing
