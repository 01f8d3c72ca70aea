#include "support/download_invariants.hpp"

#include <fmt/format.h>
#include <fmt/std.h>

#include <optional>
#include <system_error>

#include "state/download_state.hpp"
#include "support/file_text.hpp"

namespace tavrell_downloader::test_support {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view pdf_signature = "%PDF-";
constexpr std::string_view temporary_prefix = ".tmp";

FolderEntry read_entry(const fs::path& path, fs::file_type type) {
  switch (type) {
    case fs::file_type::directory: return {FolderEntry::Type::Folder, {}};
    case fs::file_type::symlink: return {FolderEntry::Type::Link, fs::read_symlink(path).string()};
    case fs::file_type::regular: return {FolderEntry::Type::File, testing::read_file_text(path)};
    default: return {FolderEntry::Type::Special, {}};
  }
}

std::string describe(const FolderEntry& entry) {
  switch (entry.type) {
    case FolderEntry::Type::Folder: return "a folder";
    case FolderEntry::Type::Link: return fmt::format("a link to {}", entry.content);
    case FolderEntry::Type::Special: return "a special file";
    case FolderEntry::Type::File: return fmt::format("a file of {} bytes", entry.content.size());
  }
  return {};
}

}  // namespace

bool is_temporary_name(const fs::path& path) { return path.filename().string().starts_with(temporary_prefix); }

FolderTree read_folder_tree(const fs::path& folder) {
  FolderTree tree;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(folder, error); !error && it != fs::recursive_directory_iterator();
       it.increment(error)) {
    tree[it->path().lexically_relative(folder)] = read_entry(it->path(), it->symlink_status().type());
  }
  return tree;
}

DownloadInvariants::DownloadInvariants(paths::AppPaths paths, fs::path sandbox_root, std::string password,
                                       std::map<std::string, std::string> served)
    : paths_(std::move(paths)),
      sandbox_root_(std::move(sandbox_root)),
      password_(std::move(password)),
      served_(std::move(served)),
      before_(read_folder_tree(paths_.invoice_dir())) {}

std::vector<std::string> DownloadInvariants::check(std::string_view terminal_output,
                                                   const DownloadAllowances& allowed) const {
  std::vector<std::string> violations;
  const auto recorded = check_history(violations);
  check_invoice_folder(recorded, allowed, violations);
  check_password(terminal_output, violations);
  return violations;
}

// The invoice id recorded for each file the history lists; each listed file must be the
// portal's complete file for that invoice.
std::map<fs::path, std::string> DownloadInvariants::check_history(std::vector<std::string>& violations) const {
  std::map<fs::path, std::string> recorded;
  std::error_code error;
  if (!fs::exists(fs::symlink_status(paths_.state_file(), error))) return recorded;
  const auto history = state::DownloadState::load(paths_);
  if (!history) {
    violations.push_back(fmt::format("the history does not load: {}", history.error().message()));
    return recorded;
  }
  for (const auto& [id, record] : history->downloaded_invoices()) {
    recorded[record.relative_path] = id;
    const fs::path file = paths_.invoice_dir() / record.relative_path;
    const auto served = served_.find(id);
    if (served == served_.end()) {
      violations.push_back(fmt::format("the history lists invoice {}, which the portal never served", id));
    } else if (const auto type = fs::symlink_status(file, error).type(); type == fs::file_type::not_found) {
      violations.push_back(fmt::format("the history lists {} for invoice {}, which is gone", record.relative_path, id));
    } else if (const FolderEntry entry = read_entry(file, type); entry != FolderEntry{FolderEntry::Type::File, served->second}) {
      violations.push_back(fmt::format("the history lists {} for invoice {}, but that is {}", record.relative_path, id,
                                       describe(entry)));
    }
  }
  return recorded;
}

void DownloadInvariants::check_invoice_folder(const std::map<fs::path, std::string>& recorded,
                                              const DownloadAllowances& allowed,
                                              std::vector<std::string>& violations) const {
  const FolderTree after = read_folder_tree(paths_.invoice_dir());
  for (const auto& [name, entry] : after) {
    if (allowed.left_by_killed_run.contains(name)) continue;
    if (is_temporary_name(name)) {
      violations.push_back(fmt::format("a temporary file is left: {}", name));
    }
    const auto old = before_.find(name);
    if (old == before_.end()) {
      if (entry.type != FolderEntry::Type::Folder) check_new_file(name, entry, recorded, allowed, violations);
    } else if (old->second != entry) {
      if (allowed.replaced.contains(name) && old->second.type == FolderEntry::Type::File) {
        check_new_file(name, entry, recorded, allowed, violations);
      } else {
        violations.push_back(
            fmt::format("{} was {} and is now {}", name, describe(old->second), describe(entry)));
      }
    }
  }
  for (const auto& [name, entry] : before_) {
    if (!after.contains(name)) violations.push_back(fmt::format("{} ({}) is gone", name, describe(entry)));
  }
}

// A file under a final name must be the portal's complete file for the invoice the history
// records under that name.
void DownloadInvariants::check_new_file(const fs::path& name, const FolderEntry& entry,
                                        const std::map<fs::path, std::string>& recorded,
                                        const DownloadAllowances& allowed,
                                        std::vector<std::string>& violations) const {
  if (entry.type != FolderEntry::Type::File || !entry.content.starts_with(pdf_signature)) {
    violations.push_back(fmt::format("{} is {} without the PDF signature", name, describe(entry)));
    return;
  }
  const auto id = recorded.find(name);
  if (id == recorded.end()) {
    if (!allowed.unrecorded_publication || !is_served(entry.content)) {
      violations.push_back(fmt::format("{} ({}) is not in the history", name, describe(entry)));
    }
    return;
  }
  const auto served = served_.find(id->second);
  if (served == served_.end() || served->second != entry.content) {
    violations.push_back(fmt::format("{} is {}, not the complete invoice {}", name, describe(entry), id->second));
  }
}

void DownloadInvariants::check_password(std::string_view terminal_output,
                                        std::vector<std::string>& violations) const {
  if (terminal_output.find(password_) != std::string_view::npos) {
    violations.push_back("the password was shown on the terminal");
  }
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(sandbox_root_, error); !error && it != fs::recursive_directory_iterator();
       it.increment(error)) {
    if (it->symlink_status().type() == fs::file_type::regular &&
        testing::read_file_text(it->path()).contains(password_)) {
      violations.push_back(fmt::format("the password is in {}", it->path()));
    }
  }
}

bool DownloadInvariants::is_served(const std::string& bytes) const {
  for (const auto& [id, served] : served_) {
    if (served == bytes) return true;
  }
  return false;
}

}  // namespace tavrell_downloader::test_support
