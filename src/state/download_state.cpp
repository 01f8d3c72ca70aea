#include "state/download_state.hpp"

#include <algorithm>

#include "crash_test/crash_point.hpp"
#include "error/try.hpp"
#include "platform/directories.hpp"
#include "platform/path_type.hpp"
#include "platform/readable_file.hpp"
#include "platform/temporary_file.hpp"
#include "state/state_file_reader.hpp"
#include "state/state_file_writer.hpp"

namespace tavrell_downloader::state {
namespace {

using Kind = StateError::Kind;

StateError publish_failure(const platform::PublishError& error) {
  using enum platform::PublishError::Step;
  const Kind kind = error.step == SyncFile || error.step == CloseFile ? Kind::Write : Kind::Publish;
  return StateError{kind, error.cause};
}

}  // namespace

std::expected<DownloadState, StateError> DownloadState::load(const paths::AppPaths& paths) {
  const auto file_path = paths.state_file();
  auto file = platform::ReadableFile::open(file_path);
  if (!file) {
    if (file.error() == std::errc::no_such_file_or_directory) return DownloadState{};
    // Tell "the file is there but cannot be read" from "cannot even look at it".
    if (auto looked = platform::inspect_path(file_path); !looked) {
      return std::unexpected(StateError{Kind::Inspect, looked.error()});
    }
    return std::unexpected(StateError{Kind::Read, file.error()});
  }
  return read_state_file(*file);
}

std::expected<void, StateError> DownloadState::save(const paths::AppPaths& paths) const {
  const auto file_path = paths.state_file();
  const auto directory = file_path.parent_path();
  if (auto created = platform::create_directory_tree(directory); !created) {
    return std::unexpected(StateError{Kind::CreateDirectory, created.error()});
  }
  auto temporary = platform::TemporaryFile::create_in(directory);
  if (!temporary) return std::unexpected(StateError{Kind::CreateTemporaryFile, temporary.error()});
  TRY(write_state_file(*temporary, *this));
  crash_test::pass_crash_point(crash_test::CrashPoint::AfterHistoryWritten);
  // The folder is synced after the rename too, so that a saved history survives a power
  // cut: otherwise the invoices it records could be forgotten and fetched again.
  if (auto published = std::move(*temporary).publish(file_path, platform::Replace::Existing,
                                                                crash_test::history_publish_points); !published) {
    return std::unexpected(publish_failure(published.error()));
  }
  return {};
}

std::expected<void, StateError> DownloadState::commit(const paths::AppPaths& paths, DownloadState next) {
  TRY(next.save(paths));
  *this = std::move(next);
  return {};
}

std::expected<void, StateError> DownloadState::clear(const paths::AppPaths& paths) {
  return commit(paths, DownloadState{});
}

std::expected<void, StateError> DownloadState::record_downloaded(const paths::AppPaths& paths,
                                                                 const std::string& invoice_id,
                                                                 DownloadRecord record) {
  DownloadState next = *this;
  next.downloaded_invoices_.insert_or_assign(invoice_id, std::move(record));
  return commit(paths, std::move(next));
}

std::expected<void, StateError> DownloadState::persist_order_cache_updates(const paths::AppPaths& paths,
                                                                           const OrderCacheUpdates& updates) {
  if (updates.empty()) return {};
  DownloadState next = *this;
  for (const auto& [key, record] : updates) {
    if (record) {
      next.discovered_order_invoices_.insert_or_assign(key, *record);
    } else {
      next.discovered_order_invoices_.erase(key);
    }
  }
  if (next == *this) return {};
  return commit(paths, std::move(next));
}

const DownloadRecord* DownloadState::record(std::string_view invoice_id) const {
  const auto found = downloaded_invoices_.find(invoice_id);
  return found == downloaded_invoices_.end() ? nullptr : &found->second;
}

bool DownloadState::is_downloaded(std::string_view invoice_id) const {
  return downloaded_invoices_.find(invoice_id) != downloaded_invoices_.end();
}

bool DownloadState::may_replace(const std::filesystem::path& relative_path, std::string_view invoice_id) const {
  if (const DownloadRecord* own = record(invoice_id); own != nullptr && own->relative_path == relative_path) return true;
  return std::none_of(downloaded_invoices_.begin(), downloaded_invoices_.end(),
                      [&](const auto& entry) { return entry.second.relative_path == relative_path; });
}

std::optional<std::span<const std::string>> DownloadState::cached_order_invoices(std::string_view cache_key,
                                                                                 calendar::Date order_date,
                                                                                 std::string_view status) const {
  const auto found = discovered_order_invoices_.find(cache_key);
  if (found == discovered_order_invoices_.end()) return std::nullopt;
  const OrderInvoiceRecord& entry = found->second;
  if (entry.order_date != order_date || entry.status != status || entry.invoice_ids.empty()) return std::nullopt;
  const bool all_downloaded = std::all_of(entry.invoice_ids.begin(), entry.invoice_ids.end(),
                                          [this](const std::string& id) { return is_downloaded(id); });
  if (!all_downloaded) return std::nullopt;
  return std::span<const std::string>{entry.invoice_ids};
}

}  // namespace tavrell_downloader::state
