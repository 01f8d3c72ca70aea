#include "platform/known_folders.hpp"

#include <string>

#include <gtest/gtest.h>

#include "support/scoped_environment.hpp"

namespace tavrell_downloader::platform {
namespace {

struct Case {
  std::string home;
  std::string path;
  std::string shown;
};

class DisplayPath : public ::testing::TestWithParam<Case> {};

// "~" stands for the home folder and nothing else: not for a folder whose name merely
// begins like it, not for every path when the home is "/".
TEST_P(DisplayPath, WritesTheHomeFolderAsTilde) {
  testing::ScopedEnvironment environment;
  environment.set("HOME", GetParam().home);
  EXPECT_EQ(display_path(GetParam().path), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, DisplayPath,
    ::testing::Values(Case{"/home/kunde", "/home/kunde/Downloads/Tavrell/2026", "~/Downloads/Tavrell/2026"},
                      Case{"/home/kunde/", "/home/kunde/Downloads", "~/Downloads"},
                      Case{"/home/kunde", "/home/kunde", "~"},
                      Case{"/home/kunde", "/home/kunde2/Downloads", "/home/kunde2/Downloads"},
                      Case{"/home/kunde", "/srv/invoices/2026", "/srv/invoices/2026"},
                      Case{"/", "/home/kunde/Downloads", "/home/kunde/Downloads"}));

}  // namespace
}  // namespace tavrell_downloader::platform
