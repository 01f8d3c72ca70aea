#include "platform/posix/background_sync.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string_view>

#include "platform/posix/unique_fd.hpp"
#include "support/temp_dir.hpp"

namespace tavrell_downloader::platform::posix {
namespace {

using testing::TempDir;

struct Pipe {
  UniqueFd read_end;
  UniqueFd write_end;
};

Pipe make_pipe() {
  int ends[2];
  EXPECT_EQ(::pipe(ends), 0);
  return {UniqueFd{ends[0]}, UniqueFd{ends[1]}};
}

TEST(BackgroundSync, SyncsAFileWhileItIsWritten) {
  TempDir folder;
  const UniqueFd file{::open((folder / "file").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600)};
  ASSERT_GE(file.get(), 0);
  BackgroundSync sync{file.get()};
  constexpr std::string_view piece = "%PDF-1.7 some bytes\n";
  for (int round = 0; round < 20; ++round) {
    ASSERT_EQ(::write(file.get(), piece.data(), piece.size()), static_cast<ssize_t>(piece.size()));
    sync.request();
  }
  EXPECT_TRUE(sync.finish().has_value());
}

// A pipe cannot be synced, which stands in for a disk that fails its write-back: the
// failure happens on the other thread and must reach whoever finishes.
TEST(BackgroundSync, ReportsAFailedSyncWhenFinished) {
  Pipe pipe = make_pipe();
  BackgroundSync sync{pipe.write_end.get()};
  sync.request();
  sync.request();
  const auto finished = sync.finish();
  ASSERT_FALSE(finished.has_value());
  EXPECT_EQ(finished.error(), std::errc::invalid_argument);
}

TEST(BackgroundSync, WithoutARequestNothingIsSyncedOrReported) {
  Pipe pipe = make_pipe();
  BackgroundSync sync{pipe.write_end.get()};
  EXPECT_TRUE(sync.finish().has_value());
}

}  // namespace
}  // namespace tavrell_downloader::platform::posix
