/*
 * Checks what a step of the walk left behind against the model of the portal, and works out the
 * counts a download command should print. observe takes a snapshot of the files, the loaded
 * history and its raw text; the snapshots from before and after a step go into Judge::judge, which
 * collects broken rules as text instead of stopping at the first. predict replays a command on
 * copies of the earlier snapshot, and its Counts compare directly with those read_counts parses
 * from the output. Files are tied to invoices by their content, through PortalWorld::owner_of.
 */
#include "random_walk/walk_rules.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <regex>

#include "support/file_text.hpp"
#include "support/temp_dir.hpp"

namespace tavrell_downloader::random_walk {
namespace {

namespace fs = std::filesystem;
using test_support::FolderEntry;

// A recorded path in this system's form: the Windows program writes its separators.
fs::path recorded_path(const state::DownloadRecord& record) {
  std::string text = record.relative_path.string();
  // On POSIX a backslash is an ordinary character in a file name, so without this "2023\a.pdf"
  // would be a single component and never equal "2023/a.pdf".
  std::ranges::replace(text, '\\', '/');
  return text;
}

std::size_t count_at(const std::smatch& match, std::size_t index) { return std::stoul(match[index].str()); }

// The name the history gives for `name`'s file, or nothing.
const std::string* recorded_owner(const Observation& observation, const fs::path& name) {
  // Null stands both for a history that did not load and for a file without a record;
  // judge_changes skips its owner check in either case.
  if (!observation.history) return nullptr;
  for (const auto& [id, record] : observation.history->downloaded_invoices()) {
    if (recorded_path(record) == name) return &id;
  }
  return nullptr;
}

std::string who(const InvoiceTruth* owner) { return owner == nullptr ? std::string("no invoice") : owner->id; }

}  // namespace

bool is_program_temporary(const fs::path& path) {
  const std::string name = path.filename().string();
  // Four characters of prefix and six after it make 10, so ".tmpA1b2C3" passes and ".tmpA1b2C"
  // does not. The cast is needed because isalnum is undefined for negative char values.
  return name.size() == 10 && name.starts_with(".tmp") &&
         std::all_of(name.begin() + 4, name.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

Observation observe(const paths::AppPaths& paths) {
  Observation observation{test_support::read_folder_tree(paths.invoice_dir()),
                          test_support::read_folder_tree(paths.data_dir()), std::nullopt, {}};
  // A failed load leaves the history empty rather than ending the walk; judge_history then reports
  // it.
  if (auto history = state::DownloadState::load(paths)) observation.history = std::move(*history);
  std::error_code error;
  // Without a state file the text stays empty, and judge_history takes that as nothing to compare.
  if (fs::exists(paths.state_file(), error)) observation.history_text = testing::read_file_text(paths.state_file());
  return observation;
}

std::string describe(const Counts& counts) {
  return fmt::format("Found {}, Downloaded {}, Skipped {}, Failed {}, Discovery warnings {}", counts.found,
                     counts.downloaded, counts.skipped, counts.failed, counts.discovery_warnings);
}

std::optional<Counts> read_counts(std::string_view command_output) {
  static const std::regex found_line(R"(Found: (\d+)  Cached orders: \d+  Skipped: \d+  Pending: \d+)");
  static const std::regex summary_line(
      R"(Downloaded: (\d+)  Skipped: (\d+)  Failed: (\d+)  Naming warnings: \d+  Discovery warnings: (\d+))");
  // The matches hold iterators into this string, so it must live until the counts have been read
  // from them.
  const std::string text(command_output);
  std::smatch found;
  std::smatch summary;
  if (!std::regex_search(text, found, found_line) || !std::regex_search(text, summary, summary_line)) return std::nullopt;
  // Only the groups in parentheses are numbered. "Naming warnings" has none, so group 4 of the
  // summary is the discovery warnings.
  return Counts{count_at(found, 1), count_at(summary, 1), count_at(summary, 2), count_at(summary, 3),
                count_at(summary, 4)};
}

Counts predict(const PortalWorld& world, const Observation& before, const DateSpan& span, bool redownload) {
  // A working copy of the files, which the loop changes as the command would. Only regular files
  // enter it, so a folder or link under an invoice's name counts as absent.
  std::map<fs::path, std::string> disk;
  for (const auto& [name, entry] : before.invoices) {
    if (entry.type == FolderEntry::Type::File) disk[name] = entry.content;
  }
  std::map<std::string, fs::path> history;
  if (before.history) {
    for (const auto& [id, record] : before.history->downloaded_invoices()) history[id] = recorded_path(record);
  }
  // The invoice's own record is left out, since a redownload may replace the file it already owns.
  const auto recorded_elsewhere = [&](const InvoiceTruth& invoice) {
    return std::ranges::any_of(history, [&](const auto& entry) {
      return entry.first != invoice.id && entry.second == invoice.name;
    });
  };
  const auto invoices = world.final_invoices(span);
  // Each invoice found ends in exactly one of downloaded, skipped or failed, so these three add up
  // to found.
  Counts counts{.found = invoices.size(), .discovery_warnings = world.orders_without_invoices(span)};
  for (const InvoiceTruth* invoice : invoices) {
    const std::string& body = invoice->versions.back();
    // The record alone decides here: the invoice counts as skipped even if its file is gone or
    // holds an older version.
    if (!redownload && history.contains(invoice->id)) {
      ++counts.skipped;
      continue;
    }
    const auto existing = disk.find(invoice->name);
    if (existing == disk.end()) {
      ++counts.downloaded;
    } else if (!redownload) {
      // A file that is already this invoice's, as after a cleared history, is taken as it is.
      if (existing->second != body) {
        ++counts.failed;
        continue;
      }
      ++counts.skipped;
    } else {
      // A file is replaced only when it is this invoice's own, or nobody's.
      if (recorded_elsewhere(*invoice)) {
        ++counts.failed;
        continue;
      }
      ++counts.downloaded;
    }
    // Later invoices of the same command must see this one. If two new invoices with different
    // contents share a name, the first is downloaded and the second fails, giving found 2,
    // downloaded 1, failed 1. Failed invoices leave both maps as they were.
    disk[invoice->name] = body;
    history[invoice->id] = invoice->name;
  }
  return counts;
}

Judge::Judge(paths::AppPaths paths, fs::path sandbox_root, std::string password, test_support::FolderTree planted)
    : paths_(std::move(paths)),
      sandbox_root_(std::move(sandbox_root)),
      password_(std::move(password)),
      planted_(std::move(planted)) {}

std::vector<std::string> Judge::judge(const PortalWorld& world, const Observation& before, const Observation& after,
                                      const StepFacts& facts, std::string_view terminal) const {
  std::vector<std::string> violations;
  const auto judge_temporaries = [&](const test_support::FolderTree& tree, const fs::path& folder) {
    for (const auto& [name, entry] : tree) {
      // Tree names are relative to their folder, while left_by_kill is looked up by the joined
      // path.
      if (entry.type == FolderEntry::Type::File && is_program_temporary(name) &&
          !facts.left_by_kill.contains(folder / name)) {
        violations.push_back(fmt::format("a temporary file is left: {}", (folder / name).string()));
      }
    }
  };
  judge_temporaries(after.invoices, paths_.invoice_dir());
  judge_temporaries(after.data, paths_.data_dir());
  judge_files(world, after, violations);
  judge_changes(world, before, after, facts, violations);
  judge_history(world, after, violations);
  if (facts.clean_download_new) judge_download_new(world, after, violations);
  judge_password(terminal, violations);
  return violations;
}

void Judge::judge_files(const PortalWorld& world, const Observation& after, std::vector<std::string>& violations) const {
  for (const auto& [name, planted] : planted_) {
    const auto now = after.invoices.find(name);
    if (now == after.invoices.end() || now->second != planted) {
      violations.push_back(fmt::format("the user's own {} was changed or removed", name.string()));
    }
  }
  for (const auto& [name, entry] : after.invoices) {
    // Planted files were compared above, and temporary files are left to judge_temporaries.
    if (planted_.contains(name) || entry.type == FolderEntry::Type::Folder || is_program_temporary(name)) continue;
    if (entry.type != FolderEntry::Type::File) {
      violations.push_back(fmt::format("{} is a link or special file the program made", name.string()));
      continue;
    }
    const InvoiceTruth* owner = world.owner_of(entry.content);
    if (owner == nullptr) {
      violations.push_back(fmt::format("{} ({} bytes) is no invoice the portal served", name.string(), entry.content.size()));
    } else if (owner->name != name) {
      violations.push_back(fmt::format("{} holds invoice {}, whose name is {}", name.string(), owner->id, owner->name.string()));
    }
  }
}

void Judge::judge_changes(const PortalWorld& world, const Observation& before, const Observation& after,
                          const StepFacts& facts, std::vector<std::string>& violations) const {
  for (const auto& [name, entry] : before.invoices) {
    if (planted_.contains(name) || is_program_temporary(name)) continue;
    const auto now = after.invoices.find(name);
    // No step excuses a missing entry, not even a redownload of its year.
    if (now == after.invoices.end()) {
      violations.push_back(fmt::format("{} disappeared", name.string()));
      continue;
    }
    if (now->second == entry) continue;
    const InvoiceTruth* was = world.owner_of(entry.content);
    const InvoiceTruth* is = world.owner_of(now->second.content);
    // The year is the first component of the relative path, so "2023/a.pdf" belongs to 2023. An
    // empty path has no first component to dereference, hence the check before it.
    const bool in_redownloaded_year =
        facts.redownloaded_year && name.begin() != name.end() && *name.begin() == std::to_string(*facts.redownloaded_year);
    if (!in_redownloaded_year) {
      violations.push_back(fmt::format("{} changed from {} to {} without a redownload of its year", name.string(),
                                       who(was), who(is)));
      continue;
    }
    // A file the history says is one invoice's is replaced by that invoice alone.
    const std::string* owner = recorded_owner(before, name);
    // The owner comes from the history before the step, because the step may have rewritten the
    // record along with the file. Without an owner any invoice may take the place here, and
    // judge_files still checks that the content fits the name.
    if (owner != nullptr && (is == nullptr || is->id != *owner)) {
      violations.push_back(fmt::format("{}, recorded for invoice {}, was replaced by {}", name.string(), *owner, who(is)));
    }
  }
}

void Judge::judge_history(const PortalWorld& world, const Observation& after, std::vector<std::string>& violations) const {
  if (!after.history) {
    violations.push_back("the history does not load");
    return;
  }
  if (!after.history_text.empty()) {
    // The program's own layout is what saving the loaded value writes again.
    const testing::TempDir scratch;
    const paths::AppPaths scratch_paths(scratch / "data", scratch / "invoices");
    // Saving goes to a scratch folder, so the check leaves the program's own state file untouched.
    if (!after.history->save(scratch_paths)) {
      violations.push_back("the history cannot be written again");
    } else if (testing::read_file_text(scratch_paths.state_file()) != after.history_text) {
      violations.push_back("the history file is not in the program's layout:\n" + after.history_text);
    }
  }
  for (const auto& [id, record] : after.history->downloaded_invoices()) {
    const InvoiceTruth* truth = world.invoice(id);
    if (truth == nullptr) {
      violations.push_back(fmt::format("the history records {}, which the portal never offered", id));
      continue;
    }
    const fs::path path = recorded_path(record);
    const auto file = after.invoices.find(path);
    // The checks run from path to presence to content, and a record is reported for the first that
    // fails.
    if (path != truth->name) {
      violations.push_back(fmt::format("the history records {} at {}, not under its name {}", id, path.string(),
                                       truth->name.string()));
    } else if (file == after.invoices.end() || file->second.type != FolderEntry::Type::File) {
      violations.push_back(fmt::format("the history records {} at {}, which is not there", id, path.string()));
    } else if (world.owner_of(file->second.content) != truth) {
      violations.push_back(fmt::format("the history records {} at {}, which holds {}", id, path.string(),
                                       who(world.owner_of(file->second.content))));
    }
  }
}

void Judge::judge_password(std::string_view terminal, std::vector<std::string>& violations) const {
  if (terminal.find(password_) != std::string_view::npos) violations.push_back("the password was shown on the terminal");
  // The whole sandbox is read afresh, as the snapshots cover only the invoice and data folders.
  for (const auto& [name, entry] : test_support::read_folder_tree(sandbox_root_)) {
    if (entry.type == FolderEntry::Type::File && entry.content.find(password_) != std::string::npos) {
      violations.push_back(fmt::format("the password is in {}", name.string()));
    }
  }
}

void judge_download_new(const PortalWorld& world, const Observation& after, std::vector<std::string>& violations) {
  for (const InvoiceTruth* invoice : world.final_invoices(world.recent_span())) {
    // One name can hold only one file, so invoices that share a name cannot all be demanded on
    // disk.
    if (world.collides(*invoice)) continue;
    const auto file = after.invoices.find(invoice->name);
    if (file == after.invoices.end() || world.owner_of(file->second.content) != invoice) {
      violations.push_back(fmt::format("invoice {} is not on disk after downloading new invoices", invoice->id));
    }
  }
}

}  // namespace tavrell_downloader::random_walk
