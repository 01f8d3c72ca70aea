#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "paths/app_paths.hpp"

namespace tavrell_downloader::test_support {

// One entry below a folder, as lstat sees it: a folder, a symbolic link (with its target),
// a FIFO or other special file, or a regular file with its bytes.
struct FolderEntry {
  enum class Type { Folder, Link, Special, File };
  Type type = Type::File;
  std::string content;  // the bytes of a file, the target of a link

  friend bool operator==(const FolderEntry&, const FolderEntry&) = default;
};

using FolderTree = std::map<std::filesystem::path, FolderEntry>;

// Whether `path` names one of the program's temporary files (".tmp" and six characters).
bool is_temporary_name(const std::filesystem::path& path);

// Every entry below `folder`, by its path relative to it; links are not followed and FIFOs
// never opened. Empty when the folder does not exist.
FolderTree read_folder_tree(const std::filesystem::path& folder);

// What a run of the program may have changed on purpose.
struct DownloadAllowances {
  // Files (relative to the invoice folder) that a successful re-download may have replaced.
  std::set<std::filesystem::path> replaced;
  // A published invoice the history does not list: the history could not be saved after
  // the file had been published.
  bool unrecorded_publication = false;
  // Temporary files (relative to the invoice folder) that a killed run left: nothing could
  // delete them at that moment; the next run's start removes them.
  std::set<std::filesystem::path> left_by_killed_run;
};

// The promises the program makes about the user's files, checked around one or more runs.
// Constructed before the runs, it remembers the invoice folder; check() afterwards lists
// every broken promise as one line of text:
// - a file under a final name that was not there before is a complete "%PDF-" file, equal
//   to what the portal serves for the invoice the history records under that name;
// - every entry that was there before is still there, unchanged, except an allowed
//   replacement by the portal's file;
// - no name below the invoice folder starts with ".tmp", except those a killed run left;
// - the history loads, and each of its invoices has its complete file; every published
//   file is in it;
// - the password is in no file below the sandbox and not in the terminal output.
class DownloadInvariants {
 public:
  // `served` maps each invoice id to the bytes the portal serves for it.
  DownloadInvariants(paths::AppPaths paths, std::filesystem::path sandbox_root, std::string password,
                     std::map<std::string, std::string> served);

  std::vector<std::string> check(std::string_view terminal_output, const DownloadAllowances& allowed = {}) const;

 private:
  void check_invoice_folder(const std::map<std::filesystem::path, std::string>& recorded,
                            const DownloadAllowances& allowed, std::vector<std::string>& violations) const;
  void check_new_file(const std::filesystem::path& name, const FolderEntry& entry,
                      const std::map<std::filesystem::path, std::string>& recorded,
                      const DownloadAllowances& allowed, std::vector<std::string>& violations) const;
  std::map<std::filesystem::path, std::string> check_history(std::vector<std::string>& violations) const;
  void check_password(std::string_view terminal_output, std::vector<std::string>& violations) const;
  bool is_served(const std::string& bytes) const;

  paths::AppPaths paths_;
  std::filesystem::path sandbox_root_;
  std::string password_;
  std::map<std::string, std::string> served_;
  FolderTree before_;
};

}  // namespace tavrell_downloader::test_support
