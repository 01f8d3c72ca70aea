// Opening a folder through the shell. What wine cannot show: Explorer's window itself, which
// needs a desktop; the mapping of the shell's answers is checked over its values instead.

#include "platform/open_folder.hpp"

#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include "platform/windows/shell_open_result.hpp"
#include "support/temp_dir.hpp"

namespace tavrell_downloader::platform {
namespace {

HINSTANCE shell_answer(INT_PTR value) { return reinterpret_cast<HINSTANCE>(value); }

TEST(ShellOpenResult, AnythingAbove32IsSuccessAndTheRestKeepsTheShellsCode) {
  EXPECT_TRUE(windows::shell_open_result(shell_answer(33)).has_value());
  EXPECT_TRUE(windows::shell_open_result(shell_answer(42)).has_value());
  for (const INT_PTR failure : {INT_PTR{0}, INT_PTR{SE_ERR_FNF}, INT_PTR{SE_ERR_PNF}, INT_PTR{SE_ERR_ACCESSDENIED},
                                INT_PTR{SE_ERR_OOM}, INT_PTR{SE_ERR_NOASSOC}, INT_PTR{32}}) {
    const auto result = windows::shell_open_result(shell_answer(failure));
    ASSERT_FALSE(result.has_value()) << failure;
    EXPECT_EQ(result.error(), std::error_code(static_cast<int>(failure), folder_opener_category()));
  }
}

TEST(OpenFolder, AMissingFolderIsTheShellsError) {
  testing::TempDir folder;
  const auto opened = open_folder(folder / "missing");
  ASSERT_FALSE(opened.has_value());
  EXPECT_EQ(&opened.error().category(), &folder_opener_category());
}

}  // namespace
}  // namespace tavrell_downloader::platform
