// Opening a folder through the desktop's opener, with stand-in openers first on PATH: the
// folder reaches it as one argument untouched by any shell, its output is discarded, and a
// failure to start or a failing exit is reported.

#include "platform/open_folder.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/captured_stream.hpp"
#include "support/file_text.hpp"
#include "support/scoped_environment.hpp"
#include "support/temp_dir.hpp"

namespace tavrell_downloader::platform {
namespace {

namespace fs = std::filesystem;

class DesktopOpener : public ::testing::Test {
 protected:
  // An xdg-open that records its arguments, one per line, prints something and exits with
  // `status`.
  void install_opener(int status) {
    const fs::path opener = bin / "xdg-open";
    testing::write_file_text(opener, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >\"" +
                                         arguments.string() + "\"\necho noise\necho noise >&2\nexit " +
                                         std::to_string(status) + "\n");
    fs::permissions(opener, fs::perms::owner_all);
  }

  void SetUp() override {
    fs::create_directories(bin);
    environment.set("PATH", bin.string() + ":/usr/bin:/bin");
  }

  testing::TempDir folder;
  fs::path bin = folder / "bin";
  fs::path arguments = folder / "arguments";
  testing::ScopedEnvironment environment;
};

TEST_F(DesktopOpener, PassesThePathAsOneArgumentAndDiscardsTheOutput) {
  install_opener(0);
  const fs::path target = folder / "a folder; with $(odd) 'characters'";
  fs::create_directories(target);
  testing::CapturedStream out(1);
  testing::CapturedStream err(2);
  EXPECT_TRUE(open_folder(target).has_value());
  EXPECT_EQ(testing::read_file_text(arguments), target.string() + "\n");
  EXPECT_EQ(out.text(), "");
  EXPECT_EQ(err.text(), "");
}

TEST_F(DesktopOpener, AFailingOpenerIsAnErrorWithItsStatus) {
  install_opener(3);
  const auto opened = open_folder(folder.path());
  ASSERT_FALSE(opened.has_value());
  EXPECT_EQ(opened.error(), std::error_code(3, folder_opener_category()));
}

TEST_F(DesktopOpener, AMissingOpenerIsAnError) {
  environment.set("PATH", bin.string());
  const auto opened = open_folder(folder.path());
  ASSERT_FALSE(opened.has_value());
  EXPECT_EQ(opened.error(), std::error_code(ENOENT, std::system_category()));
}

}  // namespace
}  // namespace tavrell_downloader::platform
