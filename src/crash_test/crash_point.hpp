#pragma once

#include <optional>
#include <string_view>

// A seam for crash tests: the steps of making an invoice or the history durable, named so
// that a test can kill the program at exactly one of them and check what a restart finds.
// The program passes each point on its way; in the product nothing happens there but one
// comparison with null, because only the test-hooks library (linked by tests and by the
// test-portal build, never by the product) can arm a point.
namespace tavrell_downloader::crash_test {

enum class CrashPoint {
  BeforeInvoiceTemporaryFile,  // the invoice's response has arrived, no temporary file yet
  AfterFirstInvoiceChunk,      // the temporary invoice file holds the first part of the body
  AfterInvoiceFileSync,        // the complete temporary invoice file is on stable storage
  AfterInvoiceRename,          // the invoice is under its final name, the folder not yet synced
  AfterInvoiceFolderSync,      // the invoice is durable, the history does not know it yet
  AfterHistoryWritten,         // the new history is in its temporary file, not yet synced
  AfterHistoryFileSync,        // the new history is on stable storage, not yet renamed
  AfterHistoryRename,          // the new history is under its final name, the folder not yet synced
  AfterHistoryFolderSync,      // the new history is durable
};

// The points one publication of a temporary file passes, in order.
struct PublishCrashPoints {
  CrashPoint after_file_sync;
  CrashPoint after_rename;
  CrashPoint after_folder_sync;
};

inline constexpr PublishCrashPoints invoice_publish_points{
    CrashPoint::AfterInvoiceFileSync, CrashPoint::AfterInvoiceRename, CrashPoint::AfterInvoiceFolderSync};
inline constexpr PublishCrashPoints history_publish_points{
    CrashPoint::AfterHistoryFileSync, CrashPoint::AfterHistoryRename, CrashPoint::AfterHistoryFolderSync};

using CrashPointAction = void (*)(CrashPoint);

namespace detail {
// Null unless a crash test armed a point; set once at start-up, before any other thread.
extern constinit CrashPointAction armed_action;
}  // namespace detail

inline void pass_crash_point(CrashPoint point) {
  if (detail::armed_action != nullptr) detail::armed_action(point);
}

// The following exist only in the test-hooks library.

// Kills the process with SIGKILL (no handler, no flush, no destructor) the `occurrence`-th
// time (counted from 1) the program passes `point`; 0 disarms it.
void kill_at_crash_point(CrashPoint point, unsigned occurrence);

// The point's snake_case name ("after_invoice_rename"), and back.
std::string_view crash_point_name(CrashPoint point);
std::optional<CrashPoint> parse_crash_point(std::string_view name);

}  // namespace tavrell_downloader::crash_test
