#include "platform/windows/reparse_classification.hpp"

namespace tavrell_downloader::platform::windows {
namespace {

// Not in every winnt.h yet: the tag of a Unix domain socket.
constexpr DWORD reparse_tag_af_unix = 0x80000023;

}  // namespace

PathType classify_entry(DWORD attributes, DWORD reparse_tag) {
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    if (IsReparseTagNameSurrogate(reparse_tag)) return PathType::SymbolicLink;
    if (reparse_tag == reparse_tag_af_unix) return PathType::Other;
  }
  if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0) return PathType::Other;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return PathType::Directory;
  return PathType::RegularFile;
}

}  // namespace tavrell_downloader::platform::windows
