// What the Windows file layer adds to the shared file tests: the half-written file is closed to
// other programs, local dates follow the system's time zone, and error codes compare with the
// portable conditions the callers test for.

#include <windows.h>

#include <gtest/gtest.h>

#include "platform/local_time.hpp"
#include "platform/temporary_file.hpp"
#include "platform/windows/system_error.hpp"
#include "platform/windows/unique_handle.hpp"
#include "support/temp_dir.hpp"

namespace tavrell_downloader::platform {
namespace {

windows::UniqueHandle open_for(const std::filesystem::path& path, DWORD access) {
  return windows::UniqueHandle{::CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                             nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)};
}

TEST(TemporaryFile, NoOtherProgramOpensItWhileItIsWritten) {
  testing::TempDir folder;
  auto file = TemporaryFile::create_in(folder.path());
  ASSERT_TRUE(file.has_value());
  ASSERT_TRUE(file->write_all("%PDF-1.7 half").has_value());
  for (const DWORD access : {DWORD{GENERIC_READ}, DWORD{GENERIC_WRITE}}) {
    const windows::UniqueHandle other = open_for(file->path(), access);
    EXPECT_FALSE(other);
    EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  }
  ASSERT_TRUE(std::move(*file).publish(folder / "invoice.pdf", Replace::Never, crash_test::invoice_publish_points));
  EXPECT_TRUE(open_for(folder / "invoice.pdf", GENERIC_READ));
}

TEST(LocalDate, IsTheDateTheSystemShowsForNow) {
  SYSTEMTIME before{};
  SYSTEMTIME after{};
  ::GetLocalTime(&before);
  const auto date = local_date(std::chrono::system_clock::now());
  ::GetLocalTime(&after);
  const std::chrono::year_month_day shown_before{std::chrono::year{before.wYear}, std::chrono::month{before.wMonth},
                                                 std::chrono::day{before.wDay}};
  const std::chrono::year_month_day shown_after{std::chrono::year{after.wYear}, std::chrono::month{after.wMonth},
                                                std::chrono::day{after.wDay}};
  EXPECT_TRUE(date == shown_before || date == shown_after);
}

TEST(WindowsErrors, CompareWithThePortableConditions) {
  const struct {
    DWORD code;
    std::errc condition;
  } cases[] = {
      {ERROR_FILE_NOT_FOUND, std::errc::no_such_file_or_directory},
      {ERROR_PATH_NOT_FOUND, std::errc::no_such_file_or_directory},
      {ERROR_FILE_EXISTS, std::errc::file_exists},
      {ERROR_ALREADY_EXISTS, std::errc::file_exists},
      {ERROR_ACCESS_DENIED, std::errc::permission_denied},
      {ERROR_SHARING_VIOLATION, std::errc::resource_unavailable_try_again},
      {ERROR_DISK_FULL, std::errc::no_space_on_device},
  };
  for (const auto& [code, condition] : cases) {
    const std::error_code error = windows::windows_error(code);
    EXPECT_EQ(error, condition) << code;
    EXPECT_EQ(error.value(), static_cast<int>(code));
    EXPECT_FALSE(error.message().empty());
  }
  EXPECT_NE(windows::windows_error(ERROR_INVALID_FUNCTION), std::errc::file_exists);
}

}  // namespace
}  // namespace tavrell_downloader::platform
