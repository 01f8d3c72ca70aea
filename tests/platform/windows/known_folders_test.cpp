// The known folders as the shell names them; under wine they lie inside the test prefix
// (C:\users\<user>\…). What wine cannot show: folders redirected by policy or moved into
// OneDrive, and a lookup that fails; those reach us through the same call and its result.

#include "platform/known_folders.hpp"

#include <gtest/gtest.h>

namespace tavrell_downloader::platform {
namespace {

namespace fs = std::filesystem;

TEST(KnownFolders, ResolveToAbsoluteFoldersOfTheUsersProfile) {
  const auto profile = user_home_directory();
  const auto downloads = downloads_directory();
  const auto data = application_data_directory("tvx-invoice-downloader");
  ASSERT_TRUE(profile && downloads && data);
  for (const fs::path& folder : {*profile, *downloads, *data}) {
    SCOPED_TRACE(folder.string());
    EXPECT_TRUE(folder.is_absolute());
    EXPECT_TRUE(folder.native().starts_with(profile->native()));
  }
  EXPECT_TRUE(fs::is_directory(*downloads));
  EXPECT_EQ(data->filename(), "data");
  EXPECT_EQ(data->parent_path().filename(), "tvx-invoice-downloader");
  // Local, not roaming: the history describes this computer's Downloads folder.
  EXPECT_EQ(data->parent_path().parent_path().filename(), "Local");
}

TEST(KnownFolders, CreateNothing) {
  const auto data = application_data_directory("tvx-invoice-downloader-never-created");
  ASSERT_TRUE(data.has_value());
  EXPECT_FALSE(fs::exists(data->parent_path()));
}

}  // namespace
}  // namespace tavrell_downloader::platform
