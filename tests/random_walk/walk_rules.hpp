#pragma once

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "paths/app_paths.hpp"
#include "random_walk/portal_world.hpp"
#include "state/download_state.hpp"
#include "support/download_invariants.hpp"

// The walk's model: what a user can see of the program's work, what it must be after every
// step, and what a command must report when the portal behaves.
namespace tavrell_downloader::random_walk {

// The user's view after a step: the files, the history and its text.
struct Observation {
  test_support::FolderTree invoices;  // below the invoice folder
  test_support::FolderTree data;      // below the data folder
  std::optional<state::DownloadState> history;  // nothing when it does not load
  std::string history_text;
};

Observation observe(const paths::AppPaths& paths);

// The counts of a download command's "Found" and summary lines.
struct Counts {
  std::size_t found = 0;
  std::size_t downloaded = 0;
  std::size_t skipped = 0;
  std::size_t failed = 0;
  std::size_t discovery_warnings = 0;

  friend bool operator==(const Counts&, const Counts&) = default;
};

std::string describe(const Counts& counts);
// The counts a command printed, or nothing when it printed no summary.
std::optional<Counts> read_counts(std::string_view command_output);

// What a command over `span` must report when the portal serves every page and invoice,
// starting from the files and history of `before`.
Counts predict(const PortalWorld& world, const Observation& before, const DateSpan& span, bool redownload);

// What the judge must know of the step that ran.
struct StepFacts {
  std::optional<int> redownloaded_year;  // a confirmed redownload of this year ran
  // Temporary files a SIGKILL left; nothing could delete them then, the next start must.
  std::set<std::filesystem::path> left_by_kill;
  // A "Download new invoices" completed while the portal behaved.
  bool clean_download_new = false;
};

// The program's own temporary file name: ".tmp" and six letters or digits.
bool is_program_temporary(const std::filesystem::path& path);

class Judge {
 public:
  // `planted` is what the walk put below the invoice folder itself; it must stay as it is.
  Judge(paths::AppPaths paths, std::filesystem::path sandbox_root, std::string password,
        test_support::FolderTree planted);

  // Every broken rule, one line each.
  std::vector<std::string> judge(const PortalWorld& world, const Observation& before, const Observation& after,
                                 const StepFacts& facts, std::string_view terminal) const;

 private:
  void judge_files(const PortalWorld& world, const Observation& after, std::vector<std::string>& violations) const;
  void judge_changes(const PortalWorld& world, const Observation& before, const Observation& after,
                     const StepFacts& facts, std::vector<std::string>& violations) const;
  void judge_history(const PortalWorld& world, const Observation& after, std::vector<std::string>& violations) const;
  void judge_password(std::string_view terminal, std::vector<std::string>& violations) const;

  paths::AppPaths paths_;
  std::filesystem::path sandbox_root_;
  std::string password_;
  test_support::FolderTree planted_;
};

// After a clean "Download new invoices": every final invoice of the recent range whose name
// no other invoice shares is on disk and in the history.
void judge_download_new(const PortalWorld& world, const Observation& after, std::vector<std::string>& violations);

}  // namespace tavrell_downloader::random_walk
