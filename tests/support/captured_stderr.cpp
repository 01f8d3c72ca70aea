#include "support/captured_stderr.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>

#include "support/file_text.hpp"

namespace tavrell_downloader::testing {
namespace {

std::filesystem::path capture_path(const TempDir& folder) { return folder.path() / "stderr"; }

}  // namespace

CapturedStderr::CapturedStderr() : saved_descriptor_(::dup(STDERR_FILENO)) {
  std::fflush(stderr);
  const int file = ::open(capture_path(folder_).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (saved_descriptor_ < 0 || file < 0 || ::dup2(file, STDERR_FILENO) < 0) {
    throw std::runtime_error("could not capture the error stream");
  }
  ::close(file);
}

CapturedStderr::~CapturedStderr() {
  std::fflush(stderr);
  ::dup2(saved_descriptor_, STDERR_FILENO);
  ::close(saved_descriptor_);
}

std::string CapturedStderr::text() const { return read_file_text(capture_path(folder_)); }

}  // namespace tavrell_downloader::testing
