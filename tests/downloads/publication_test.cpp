#include "downloads/publication.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>

#include "downloads/destination.hpp"
#include "support/file_text.hpp"
#include "support/temp_dir.hpp"

namespace tavrell_downloader::downloads {
namespace {

namespace fs = std::filesystem;
using Kind = DownloadError::Kind;
using tavrell_downloader::testing::read_file_text;
using tavrell_downloader::testing::TempDir;
using tavrell_downloader::testing::write_file_text;

enum class Standing { Nothing, File, Folder, Link, DanglingLink, Fifo, UnderAFile };

// Puts `standing` at folder/"invoice.pdf" and returns that name.
fs::path prepare(const TempDir& folder, Standing standing) {
  const fs::path name = folder / "invoice.pdf";
  write_file_text(folder / "target.pdf", "target");
  switch (standing) {
    case Standing::Nothing: break;
    case Standing::File: write_file_text(name, "old"); break;
    case Standing::Folder: fs::create_directory(name); break;
    case Standing::Link: fs::create_symlink(folder / "target.pdf", name); break;
    case Standing::DanglingLink: fs::create_symlink(folder / "missing.pdf", name); break;
    case Standing::Fifo: ::mkfifo(name.c_str(), 0600); break;
    case Standing::UnderAFile: write_file_text(folder / "file", "x"); return folder / "file" / "invoice.pdf";
  }
  return name;
}

std::optional<Kind> kind_of(const std::expected<void, DownloadError>& result) {
  return result ? std::nullopt : std::optional<Kind>(result.error().kind());
}

TEST(Destination, LooksAtTheNameWithoutFollowingALink) {
  struct Case {
    Standing standing;
    std::optional<Kind> available;
    std::expected<bool, Kind> redownload;
  };
  const Case cases[] = {
      {Standing::Nothing, std::nullopt, false},
      {Standing::File, Kind::DestinationExists, true},
      {Standing::Folder, Kind::DestinationExists, std::unexpected(Kind::DestinationNotRegular)},
      {Standing::Link, Kind::DestinationExists, std::unexpected(Kind::DestinationNotRegular)},
      {Standing::DanglingLink, Kind::DestinationExists, std::unexpected(Kind::DestinationNotRegular)},
      {Standing::Fifo, Kind::DestinationExists, std::unexpected(Kind::DestinationNotRegular)},
      {Standing::UnderAFile, Kind::InspectDestination, std::unexpected(Kind::InspectDestination)},
  };
  for (const auto& c : cases) {
    const TempDir folder;
    const fs::path name = prepare(folder, c.standing);
    EXPECT_EQ(kind_of(ensure_destination_is_available(name)), c.available) << name;
    const auto redownload = inspect_redownload_destination(name);
    if (c.redownload) {
      ASSERT_TRUE(redownload) << name;
      EXPECT_EQ(*redownload, *c.redownload) << name;
    } else {
      ASSERT_FALSE(redownload) << name;
      EXPECT_EQ(redownload.error().kind(), c.redownload.error()) << name;
    }
  }
}

TEST(Destination, ParentIsTheFolderOfANamedFile) {
  struct Case {
    fs::path destination;
    std::optional<fs::path> parent;
  };
  const Case cases[] = {
      {"2024/a.pdf", fs::path{"2024"}}, {"a.pdf", fs::path{"."}}, {"/x/2024/a.pdf", fs::path{"/x/2024"}},
      {"2024/", std::nullopt},          {"", std::nullopt},       {"2024/..", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto parent = destination_parent(c.destination);
    if (c.parent) {
      ASSERT_TRUE(parent) << c.destination;
      EXPECT_EQ(*parent, *c.parent);
    } else {
      ASSERT_FALSE(parent) << c.destination;
      EXPECT_EQ(parent.error().kind(), Kind::InvalidDestination);
    }
  }
}

// What happens to a finished temporary file in every situation at its final name.
TEST(Publication, MovesOnlyWhereAllowedAndNeverLeavesTheTemporaryFile) {
  struct Case {
    Standing standing;
    bool replace;
    std::optional<Kind> failure;
  };
  const Case cases[] = {
      {Standing::Nothing, false, std::nullopt},
      {Standing::File, false, Kind::DestinationExists},
      {Standing::Folder, false, Kind::DestinationExists},
      {Standing::DanglingLink, false, Kind::DestinationExists},
      {Standing::File, true, std::nullopt},
      {Standing::Nothing, true, Kind::InspectDestination},
      {Standing::Folder, true, Kind::DestinationNotRegular},
      {Standing::Link, true, Kind::DestinationNotRegular},
      {Standing::Fifo, true, Kind::DestinationNotRegular},
  };
  for (const auto& c : cases) {
    const TempDir folder;
    const fs::path name = prepare(folder, c.standing);
    const bool was_file = fs::is_regular_file(fs::symlink_status(name));
    auto file = platform::TemporaryFile::create_in(folder.path()).value();
    ASSERT_TRUE(file.write_all("%PDF-new"));
    const fs::path temporary = file.path();

    const auto result = c.replace ? publish_replacement(std::move(file), name) : publish(std::move(file), name);

    SCOPED_TRACE(name.string() + (c.replace ? " replacing" : ""));
    EXPECT_EQ(kind_of(result), c.failure);
    EXPECT_FALSE(fs::exists(fs::symlink_status(temporary)));
    EXPECT_EQ(read_file_text(folder / "target.pdf"), "target");
    if (!c.failure) {
      EXPECT_EQ(read_file_text(name), "%PDF-new");
    } else if (was_file) {
      EXPECT_EQ(read_file_text(name), "old");
    } else if (c.standing == Standing::Fifo) {
      EXPECT_TRUE(fs::is_fifo(fs::symlink_status(name)));
    }
  }
}

}  // namespace
}  // namespace tavrell_downloader::downloads
