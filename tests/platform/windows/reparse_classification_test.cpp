// Which reparse points are links: a table over tag values, since wine makes none of them
// (no symbolic links, no junctions, no OneDrive placeholders) and a real Windows only some.

#include "platform/windows/reparse_classification.hpp"

#include <gtest/gtest.h>

namespace tavrell_downloader::platform::windows {
namespace {

TEST(ClassifyEntry, NameSurrogatesAreLinksAndFilterTagsAreWhatTheyShow) {
  constexpr DWORD file = FILE_ATTRIBUTE_ARCHIVE;
  constexpr DWORD folder = FILE_ATTRIBUTE_DIRECTORY;
  constexpr DWORD reparse = FILE_ATTRIBUTE_REPARSE_POINT;
  // OneDrive's Files On-Demand: IO_REPARSE_TAG_CLOUD and its sixteen variants 0x9000?01A.
  constexpr DWORD cloud = 0x9000001A;
  constexpr DWORD cloud_variant = 0x9000F01A;
  constexpr DWORD dedup = 0x80000013;
  constexpr DWORD wof = 0x80000017;  // compressed system files
  const struct {
    const char* name;
    DWORD attributes;
    DWORD tag;
    PathType expected;
  } cases[] = {
      {"plain file", file, 0, PathType::RegularFile},
      {"plain folder", folder, 0, PathType::Directory},
      {"file symbolic link", file | reparse, IO_REPARSE_TAG_SYMLINK, PathType::SymbolicLink},
      {"folder symbolic link", folder | reparse, IO_REPARSE_TAG_SYMLINK, PathType::SymbolicLink},
      {"junction", folder | reparse, IO_REPARSE_TAG_MOUNT_POINT, PathType::SymbolicLink},
      {"cloud placeholder file", file | reparse | FILE_ATTRIBUTE_OFFLINE, cloud, PathType::RegularFile},
      {"cloud placeholder variant", file | reparse, cloud_variant, PathType::RegularFile},
      {"cloud placeholder folder", folder | reparse, cloud, PathType::Directory},
      {"deduplicated file", file | reparse, dedup, PathType::RegularFile},
      {"compressed file", file | reparse, wof, PathType::RegularFile},
      {"unix socket", file | reparse, 0x80000023, PathType::Other},
      {"device", FILE_ATTRIBUTE_DEVICE, 0, PathType::Other},
      // The tag only counts on a reparse point.
      {"tag without the attribute", file, IO_REPARSE_TAG_SYMLINK, PathType::RegularFile},
  };
  for (const auto& [name, attributes, tag, expected] : cases) {
    EXPECT_EQ(classify_entry(attributes, tag), expected) << name;
  }
}

}  // namespace
}  // namespace tavrell_downloader::platform::windows
