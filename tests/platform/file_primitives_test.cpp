#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>

#include "platform/directories.hpp"
#include "platform/directory_listing.hpp"
#include "platform/folder_calls.hpp"
#include "platform/folder_sync_failures.hpp"
#include "platform/path_type.hpp"
#include "platform/readable_file.hpp"
#include "platform/remove_file.hpp"
#include "platform/rename.hpp"
#include "platform/same_contents.hpp"
#include "platform/temporary_file.hpp"
#include "support/symlinks.hpp"
#include "support/temp_dir.hpp"

namespace tavrell_downloader::platform {
namespace {

namespace fs = std::filesystem;
using testing::no_symlinks_here;
using testing::symlinks_can_be_made;
using testing::TempDir;

std::string contents(const fs::path& path) {
  std::ifstream file{path, std::ios::binary};
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

void write_file(const fs::path& path, std::string_view text) { std::ofstream{path, std::ios::binary} << text; }

std::vector<std::string> entry_names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TemporaryFile create_with(const fs::path& folder, std::string_view text) {
  auto file = TemporaryFile::create_in(folder);
  EXPECT_TRUE(file.has_value());
  EXPECT_TRUE(file->write_all(text).has_value());
  return std::move(*file);
}

TEST(TemporaryFile, IsAHiddenFileThatVanishesUnlessPublished) {
  TempDir folder;
  fs::path path;
  {
    auto file = TemporaryFile::create_in(folder.path());
    ASSERT_TRUE(file.has_value()) << file.error().message();
    path = file->path();
    EXPECT_EQ(path.parent_path(), folder.path());
    EXPECT_TRUE(std::regex_match(path.filename().string(), std::regex{R"(\.tmp[A-Za-z0-9]{6})"})) << path;

    TemporaryFile moved = std::move(*file);
    ASSERT_TRUE(moved.write_all("partial").has_value());
    // Its size only: Windows lets no one open the half-written file, not even this test.
    EXPECT_EQ(fs::file_size(path), 7U);
  }
  EXPECT_FALSE(fs::exists(path));
  EXPECT_TRUE(fs::is_empty(folder.path()));
}

TEST(TemporaryFile, NamesAreFreshEachTime) {
  TempDir folder;
  std::vector<TemporaryFile> files;
  for (int i = 0; i < 50; ++i) files.push_back(create_with(folder.path(), ""));
  EXPECT_EQ(entry_names(folder.path()).size(), 50U);
}

TEST(TemporaryFile, CreationFailsInAMissingFolder) {
  TempDir folder;
  auto file = TemporaryFile::create_in(folder / "missing");
  ASSERT_FALSE(file.has_value());
  EXPECT_EQ(file.error(), std::errc::no_such_file_or_directory);
}

TEST(TemporaryFile, WritesLargeBuffersWhole) {
  TempDir folder;
  const std::string big(3 * 1024 * 1024 + 7, 'x');
  auto file = create_with(folder.path(), big);
  ASSERT_TRUE(std::move(file).publish(folder / "big", Replace::Never, crash_test::invoice_publish_points).has_value());
  EXPECT_EQ(contents(folder / "big"), big);
}

// Past a few dozen MiB the file is synced in the background while writing goes on; the
// pieces must still arrive whole and in order, and a file given up must still vanish.
TemporaryFile write_pieces_past_the_background_sync_step(const fs::path& folder, std::string& expected) {
  auto file = TemporaryFile::create_in(folder);
  EXPECT_TRUE(file.has_value());
  for (int piece = 0; piece < 40; ++piece) {
    const std::string bytes(1024 * 1024 + piece, static_cast<char>('a' + piece % 26));
    EXPECT_TRUE(file->write_all(bytes).has_value());
    expected += bytes;
  }
  return std::move(*file);
}

TEST(TemporaryFile, WritesManyPiecesInOrderPastTheBackgroundSyncStep) {
  TempDir folder;
  std::string expected;
  TemporaryFile file = write_pieces_past_the_background_sync_step(folder.path(), expected);
  ASSERT_TRUE(std::move(file).publish(folder / "pieces", Replace::Never, crash_test::invoice_publish_points).has_value());
  EXPECT_EQ(contents(folder / "pieces"), expected);
}

TEST(TemporaryFile, ALargeFileGivenUpVanishes) {
  TempDir folder;
  std::string expected;
  { TemporaryFile file = write_pieces_past_the_background_sync_step(folder.path(), expected); }
  EXPECT_TRUE(entry_names(folder.path()).empty());
}

// The comparison reads both files in pieces: a difference anywhere, in the first piece, at a
// piece's edge or in the last byte, must be seen, and a file that is a prefix of the other.
TEST(HaveSameContents, SeesEveryDifferenceAcrossPieces) {
  struct Case {
    std::string name;
    std::string written;
    std::string other;
    bool same;
  };
  const std::string long_text(200 * 1024 + 3, 'p');
  const auto changed_at = [&](std::size_t at) {
    std::string text = long_text;
    text[at] = 'q';
    return text;
  };
  const Case cases[] = {
      {"both empty", "", "", true},
      {"the same few bytes", "%PDF-1.7", "%PDF-1.7", true},
      {"the same over several pieces", long_text, long_text, true},
      {"the first byte", long_text, changed_at(0), false},
      {"the last byte of the first piece", long_text, changed_at(64 * 1024 - 1), false},
      {"the first byte of the second piece", long_text, changed_at(64 * 1024), false},
      {"the last byte", long_text, changed_at(long_text.size() - 1), false},
      {"a prefix of the other", long_text.substr(0, 64 * 1024), long_text, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir folder;
    const TemporaryFile file = create_with(folder.path(), c.written);
    write_file(folder / "other", c.other);
    const auto same = have_same_contents(file, folder / "other");
    ASSERT_TRUE(same.has_value()) << same.error().message();
    EXPECT_EQ(*same, c.same);
  }
}

TEST(HaveSameContents, LeavesTheTemporaryFileToBeWrittenOnAndFailsForAMissingFile) {
  TempDir folder;
  TemporaryFile file = create_with(folder.path(), "%PDF-");
  write_file(folder / "other", "%PDF-");
  ASSERT_EQ(have_same_contents(file, folder / "other"), true);
  EXPECT_FALSE(have_same_contents(file, folder / "missing").has_value());
  ASSERT_TRUE(file.write_all("1.7").has_value());
  ASSERT_TRUE(std::move(file).publish(folder / "done", Replace::Never, crash_test::invoice_publish_points).has_value());
  EXPECT_EQ(contents(folder / "done"), "%PDF-1.7");
}

TEST(TemporaryFilePublish, PlacesTheCompleteFileAndLeavesNoTemporaryName) {
  for (const Replace replace : {Replace::Never, Replace::Existing}) {
    TempDir folder;
    auto published = create_with(folder.path(), "%PDF-1.7").publish(folder / "invoice.pdf", replace, crash_test::invoice_publish_points);
    ASSERT_TRUE(published.has_value()) << published.error().cause.message();
    EXPECT_EQ(contents(folder / "invoice.pdf"), "%PDF-1.7");
    EXPECT_EQ(entry_names(folder.path()), std::vector<std::string>{"invoice.pdf"});
  }
}

TEST(TemporaryFilePublish, NeverReplacesUnlessAsked) {
  TempDir folder;
  write_file(folder / "invoice.pdf", "old");

  auto refused = create_with(folder.path(), "new").publish(folder / "invoice.pdf", Replace::Never, crash_test::invoice_publish_points);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().step, PublishError::Step::Rename);
  EXPECT_EQ(refused.error().cause, std::errc::file_exists);
  EXPECT_EQ(contents(folder / "invoice.pdf"), "old");
  EXPECT_EQ(entry_names(folder.path()), std::vector<std::string>{"invoice.pdf"});

  auto replaced = create_with(folder.path(), "new").publish(folder / "invoice.pdf", Replace::Existing, crash_test::invoice_publish_points);
  ASSERT_TRUE(replaced.has_value());
  EXPECT_EQ(contents(folder / "invoice.pdf"), "new");
  EXPECT_EQ(entry_names(folder.path()), std::vector<std::string>{"invoice.pdf"});
}

TEST(TemporaryFilePublish, AFailedReplacementKeepsTheFolderThereAndDeletesTheTemporaryFile) {
  TempDir folder;
  fs::create_directory(folder / "invoice.pdf");
  write_file(folder / "invoice.pdf" / "inside", "kept");

  auto result = create_with(folder.path(), "new").publish(folder / "invoice.pdf", Replace::Existing, crash_test::invoice_publish_points);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().step, PublishError::Step::Rename);
  EXPECT_EQ(contents(folder / "invoice.pdf" / "inside"), "kept");
  EXPECT_EQ(entry_names(folder.path()), std::vector<std::string>{"invoice.pdf"});
}

// Both forms of the no-replace move must refuse every kind of existing entry, including a
// dangling symbolic link, which a check with stat() would see as "absent".
struct RenameForm {
  const char* name;
  std::function<std::expected<void, std::error_code>(const fs::path&, const fs::path&)> rename;
};

// Printed into the test's name by ctest's discovery: the form's name, not its bytes.
void PrintTo(const RenameForm& form, std::ostream* out) { *out << form.name; }

class RenameWithoutReplacing : public ::testing::TestWithParam<RenameForm> {};

TEST_P(RenameWithoutReplacing, MovesToAFreeName) {
  TempDir folder;
  write_file(folder / "source", "data");
  ASSERT_TRUE(GetParam().rename(folder / "source", folder / "target").has_value());
  EXPECT_EQ(contents(folder / "target"), "data");
  EXPECT_FALSE(fs::exists(folder / "source"));
}

struct Occupant {
  const char* name;
  std::function<void(const fs::path&, const TempDir&)> make;
};

void expect_refused(const RenameForm& form, const Occupant& occupant) {
  SCOPED_TRACE(occupant.name);
  TempDir folder;
  write_file(folder / "source", "new");
  occupant.make(folder / "target", folder);
  const auto type_before = inspect_path(folder / "target");
  const auto link_before = fs::is_symlink(folder / "target") ? fs::read_symlink(folder / "target") : fs::path{};

  auto result = form.rename(folder / "source", folder / "target");
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), std::errc::file_exists);
  EXPECT_EQ(contents(folder / "source"), "new");
  EXPECT_EQ(inspect_path(folder / "target"), type_before);
  if (!link_before.empty()) {
    EXPECT_EQ(fs::read_symlink(folder / "target"), link_before);
  }
  if (fs::exists(folder / "elsewhere")) {
    EXPECT_EQ(contents(folder / "elsewhere"), "old");
  }
}

TEST_P(RenameWithoutReplacing, RefusesAFileOrAFolder) {
  const Occupant occupants[] = {
      {"file", [](const fs::path& target, const TempDir&) { write_file(target, "old"); }},
      {"folder", [](const fs::path& target, const TempDir&) { fs::create_directory(target); }},
  };
  for (const auto& occupant : occupants) expect_refused(GetParam(), occupant);
}

TEST_P(RenameWithoutReplacing, RefusesALinkEvenADanglingOne) {
  if (TempDir probe; !symlinks_can_be_made(probe.path())) GTEST_SKIP() << no_symlinks_here;
  const Occupant occupants[] = {
      {"link to a file",
       [](const fs::path& target, const TempDir& folder) {
         write_file(folder / "elsewhere", "old");
         fs::create_symlink(folder / "elsewhere", target);
       }},
      {"dangling link", [](const fs::path& target, const TempDir& folder) { fs::create_symlink(folder / "nowhere", target); }},
  };
  for (const auto& occupant : occupants) expect_refused(GetParam(), occupant);
}

INSTANTIATE_TEST_SUITE_P(Forms, RenameWithoutReplacing,
                         ::testing::Values(RenameForm{"atomic", rename_without_replacing},
                                           RenameForm{"link", rename_without_replacing_by_link}),
                         [](const auto& info) { return std::string{info.param.name}; });

TEST(RenameReplacing, ReplacesAFile) {
  TempDir folder;
  write_file(folder / "source", "new");
  write_file(folder / "target", "old");
  ASSERT_TRUE(rename_replacing(folder / "source", folder / "target").has_value());
  EXPECT_EQ(contents(folder / "target"), "new");
  EXPECT_FALSE(fs::exists(folder / "source"));
}

TEST(InspectPath, ReportsFilesFoldersAndMissingEntries) {
  TempDir folder;
  write_file(folder / "file", "");
  fs::create_directory(folder / "folder");
  const std::pair<const char*, PathType> cases[] = {
      {"missing", PathType::Absent}, {"file", PathType::RegularFile}, {"folder", PathType::Directory},
      {"missing/child", PathType::Absent},
  };
  for (const auto& [name, expected] : cases) EXPECT_EQ(inspect_path(folder / name), expected) << name;
}

TEST(InspectPath, ReportsALinkItselfWithoutFollowingIt) {
  TempDir folder;
  if (!symlinks_can_be_made(folder.path())) GTEST_SKIP() << no_symlinks_here;
  fs::create_directory(folder / "folder");
  fs::create_directory_symlink(folder / "folder", folder / "link");
  fs::create_symlink(folder / "nowhere", folder / "dangling");
  for (const char* name : {"link", "dangling"}) EXPECT_EQ(inspect_path(folder / name), PathType::SymbolicLink) << name;
}

std::string utf8(std::u8string_view text) { return {reinterpret_cast<const char*>(text.data()), text.size()}; }

std::string read_whole(const fs::path& path) {
  auto file = ReadableFile::open(path);
  if (!file) return "<" + file.error().message() + ">";
  std::string read;
  char buffer[64];
  for (auto count = file->read(buffer); count && *count > 0; count = file->read(buffer)) read.append(buffer, *count);
  return read;
}

// A profile folder like "C:\Users\Ünïcödé ñame", and folders nested past the 260 characters
// where the old Windows file APIs stop: every primitive must work below both.
TEST(FilePrimitives, WorkBelowNonAsciiAndVeryLongFolderNames) {
  TempDir root;
  const fs::path folders[] = {
      root / fs::path{u8"\u00dcn\u00efc\u00f6d\u00e9 \u00f1ame"} / fs::path{u8"Gr\u00fc\u00dfe"},
      root / std::string(100, 'a') / std::string(100, 'b') / std::string(100, 'c'),
  };
  const std::u8string invoice_name = u8"Rechnung-\u00e4.pdf";
  for (std::size_t index = 0; index < std::size(folders); ++index) {
    SCOPED_TRACE(index == 0 ? "non-ASCII" : "long");
    const fs::path& folder = folders[index];
    ASSERT_TRUE(create_directory_tree(folder).has_value());
    auto file = TemporaryFile::create_in(folder);
    ASSERT_TRUE(file.has_value()) << file.error().message();
    ASSERT_TRUE(file->write_all("%PDF").has_value());
    const fs::path invoice = folder / fs::path{invoice_name};
    ASSERT_TRUE(std::move(*file).publish(invoice, Replace::Never, crash_test::invoice_publish_points).has_value());

    EXPECT_EQ(inspect_path(invoice), PathType::RegularFile);
    EXPECT_EQ(read_whole(invoice), "%PDF");
    const auto listed = list_directory(folder);
    ASSERT_TRUE(listed.has_value());
    ASSERT_EQ(listed->size(), 1U);
    EXPECT_EQ(listed->front().name, utf8(invoice_name));
    EXPECT_FALSE(listed->front().is_directory);

    ASSERT_TRUE(rename_replacing(invoice, folder / "renamed.pdf").has_value());
    ASSERT_TRUE(remove_file(folder / "renamed.pdf").has_value());
    EXPECT_EQ(inspect_path(folder / "renamed.pdf"), PathType::Absent);
  }
}

TEST(CreateDirectoryTree, CreatesEveryMissingParentAndAcceptsAnExistingFolder) {
  TempDir folder;
  ASSERT_TRUE(create_directory_tree(folder / "a" / "b" / "c").has_value());
  EXPECT_TRUE(fs::is_directory(folder / "a" / "b" / "c"));
  EXPECT_TRUE(create_directory_tree(folder / "a" / "b").has_value());

  write_file(folder / "file", "");
  EXPECT_FALSE(create_directory_tree(folder / "file").has_value());
  EXPECT_FALSE(create_directory_tree(folder / "file" / "child").has_value());
}

// The folder calls the program makes, in order, as the seam sees them.
std::vector<std::pair<FolderCall, fs::path>> folder_calls;

std::error_code record_folder_call(FolderCall call, const fs::path& folder) {
  folder_calls.emplace_back(call, folder);
  return {};
}

// A power cut must not take away a new folder with the synced files in it: each level's
// entry reaches the disk in its parent before the next level (or a file) goes in.
TEST(CreateDirectoryTree, SyncsTheParentOfEveryNewLevelFromTheTopDown) {
  TempDir folder;
  fs::create_directory(folder / "a");
  folder_calls.clear();
  set_folder_call_hook(record_folder_call);
  const auto created = create_directory_tree(folder / "a" / "b" / "c");
  set_folder_call_hook(nullptr);
  ASSERT_TRUE(created.has_value());
  const std::vector<std::pair<FolderCall, fs::path>> expected{
      {FolderCall::Create, folder / "a" / "b"}, {FolderCall::Sync, folder / "a"},
      {FolderCall::Create, folder / "a" / "b" / "c"}, {FolderCall::Sync, folder / "a" / "b"}};
  EXPECT_EQ(folder_calls, expected);
}

// Once a file has its final name it is published, whatever the folder sync answers; the
// failure is kept for the program to tell, once per folder.
TEST(TemporaryFilePublish, AFolderSyncFailureAfterTheRenameIsNotedNotFailed) {
  TempDir folder;
  static_cast<void>(take_new_folder_sync_failures());
  set_folder_call_hook([](FolderCall call, const fs::path&) {
    return call == FolderCall::Sync ? std::make_error_code(std::errc::io_error) : std::error_code{};
  });
  const auto first = create_with(folder.path(), "one").publish(folder / "1.pdf", Replace::Never,
                                                                crash_test::invoice_publish_points);
  const auto second = create_with(folder.path(), "two").publish(folder / "2.pdf", Replace::Never,
                                                                 crash_test::invoice_publish_points);
  set_folder_call_hook(nullptr);
  EXPECT_TRUE(first.has_value());
  EXPECT_TRUE(second.has_value());
  EXPECT_EQ(entry_names(folder.path()), (std::vector<std::string>{"1.pdf", "2.pdf"}));
  const auto failures = take_new_folder_sync_failures();
  ASSERT_EQ(failures.size(), 1U);
  EXPECT_EQ(failures[0].folder, folder.path());
  EXPECT_EQ(failures[0].cause, std::errc::io_error);
}

TEST(SyncDirectory, FailsForAMissingFolder) {
  TempDir folder;
  EXPECT_TRUE(sync_directory(folder.path()).has_value());
  EXPECT_EQ(sync_directory(folder / "missing").error(), std::errc::no_such_file_or_directory);
}

TEST(ReadableFile, ReadsToTheEndInPieces) {
  TempDir folder;
  write_file(folder / "file", "0123456789");
  auto file = ReadableFile::open(folder / "file");
  ASSERT_TRUE(file.has_value());
  std::string read;
  char buffer[4];
  for (;;) {
    auto count = file->read(buffer);
    ASSERT_TRUE(count.has_value());
    if (*count == 0) break;
    read.append(buffer, *count);
  }
  EXPECT_EQ(read, "0123456789");
  EXPECT_EQ(ReadableFile::open(folder / "missing").error(), std::errc::no_such_file_or_directory);
}

}  // namespace
}  // namespace tavrell_downloader::platform
