#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "state/download_state.hpp"
#include "state_test_support.hpp"
#include "support/symlinks.hpp"

namespace tavrell_downloader::state {
namespace {

using namespace std::chrono;
namespace fs = std::filesystem;

constexpr calendar::Date march_15{year{2024}, month{3}, day{15}};
const std::string invalid_utf8 = "R-\xC3(";

class DownloadStateSave : public StateFileTest {
 protected:
  // A history on disk and in memory, equal to each other.
  DownloadState saved_history() {
    DownloadState state;
    EXPECT_TRUE(state.record_downloaded(paths(), "R-1", {march_15, "2024/a.pdf"}).has_value());
    return state;
  }
};

// Whatever step fails, the old file stays as it was, nothing of the attempt is left in the
// folder, and the history in memory is the one from before.
TEST_F(DownloadStateSave, AFailedSaveChangesNeitherFileNorMemory) {
  struct Case {
    const char* name;
    std::function<std::expected<void, StateError>(DownloadState&, const paths::AppPaths&)> mutate;
    StateError::Kind expected;
  };
  std::vector<Case> cases = {
      {"invoice id not UTF-8",
       [](DownloadState& s, const paths::AppPaths& p) { return s.record_downloaded(p, invalid_utf8, {march_15, "a"}); },
       StateError::Kind::Serialize},
      {"cache status not UTF-8",
       [](DownloadState& s, const paths::AppPaths& p) {
         return s.persist_order_cache_updates(p, {{"nId:1", OrderInvoiceRecord{march_15, invalid_utf8, {"R-1"}}}});
       },
       StateError::Kind::Serialize},
      {"cache id not UTF-8",
       [](DownloadState& s, const paths::AppPaths& p) {
         return s.persist_order_cache_updates(p, {{"nId:1", OrderInvoiceRecord{march_15, "", {invalid_utf8}}}});
       },
       StateError::Kind::Serialize},
  };
  // A path that is not UTF-8 exists only where paths are byte strings (Windows' are UTF-16).
  if constexpr (std::is_same_v<fs::path::value_type, char>) {
    cases.push_back({"path not UTF-8",
                     [](DownloadState& s, const paths::AppPaths& p) {
                       return s.record_downloaded(p, "R-2", {march_15, fs::path{"2024/" + invalid_utf8}});
                     },
                     StateError::Kind::Serialize});
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DownloadState state = saved_history();
    const DownloadState before = state;
    const std::string file_before = read_state();

    auto result = c.mutate(state, paths());
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().kind(), c.expected);
    EXPECT_EQ(result.error().message(), "Could not serialize the download history.");
    EXPECT_EQ(state, before);
    EXPECT_EQ(read_state(), file_before);
    EXPECT_EQ(data_dir_entries(), std::vector<std::string>{"state.json"});
  }
}

TEST_F(DownloadStateSave, ALargeHistoryIsWrittenWholeThroughTheBuffer) {
  DownloadedInvoices many;
  for (int i = 0; i < 2000; ++i) many.emplace("R-" + std::to_string(i), DownloadRecord{march_15, "2024/x.pdf"});
  DownloadState state{many, {}};
  ASSERT_TRUE(state.record_downloaded(paths(), "R-last", {march_15, "b"}).has_value());
  EXPECT_GT(read_state().size(), 16U * 1024);
  EXPECT_EQ(DownloadState::load(paths()).value(), state);
}

TEST_F(DownloadStateSave, AFileWhereTheDataFolderShouldBeFailsTheFolderCreation) {
  std::ofstream{data_dir()} << "in the way";
  DownloadState state;
  auto result = state.record_downloaded(paths(), "R-1", {march_15, "a"});
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().kind(), StateError::Kind::CreateDirectory);
  EXPECT_EQ(result.error().message(), "Could not create the application data directory.");
  EXPECT_EQ(state, DownloadState{});
  EXPECT_TRUE(fs::is_regular_file(data_dir()));
}

TEST_F(DownloadStateSave, AFolderInPlaceOfTheFileFailsThePublication) {
  DownloadState state = saved_history();
  const DownloadState before = state;
  fs::remove(state_file());
  fs::create_directories(state_file() / "occupied");

  auto result = state.clear(paths());
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().kind(), StateError::Kind::Publish);
  EXPECT_EQ(state, before);
  EXPECT_EQ(data_dir_entries(), std::vector<std::string>{"state.json"});
  EXPECT_TRUE(fs::exists(state_file() / "occupied"));
}

TEST_F(DownloadStateSave, ASymbolicLinkAtTheFileNameIsReplacedNotFollowed) {
  fs::create_directories(data_dir());
  if (!testing::symlinks_can_be_made(data_dir())) GTEST_SKIP() << testing::no_symlinks_here;
  std::ofstream{data_dir() / "elsewhere"} << "kept";
  fs::create_symlink("elsewhere", state_file());
  DownloadState state;
  ASSERT_TRUE(state.record_downloaded(paths(), "R-1", {march_15, "a"}).has_value());
  EXPECT_FALSE(fs::is_symlink(state_file()));
  std::ifstream elsewhere{data_dir() / "elsewhere"};
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>{elsewhere}, {}), "kept");
}

}  // namespace
}  // namespace tavrell_downloader::state
