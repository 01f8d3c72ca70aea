#include "batch/run_download_plan.hpp"

#include <string>

#include "downloads/recorded_download.hpp"
#include "logging/event.hpp"
#include "logging/safe_context.hpp"
#include "logging/vendor_fields.hpp"

namespace tavrell_downloader::batch {
namespace {

constexpr std::string_view log_target = "tavrell_downloader::batch";

using downloads::DownloadOutcome;
using downloads::RecordedDownloadError;
using vendor::invoices::Invoice;

std::uint16_t failure_http_status(const RecordedDownloadError& error) {
  const auto* download = error.download_error();
  if (download == nullptr || download->vendor_error() == nullptr) return 0;
  return logging::vendor_http_status(*download->vendor_error()).value_or(0);
}

// One invoice's turn. Returns false when the batch has to stop after it.
class InvoiceTurn {
 public:
  InvoiceTurn(BatchSummary& summary, const Invoice& invoice, std::size_t index)
      : summary_(summary), invoice_(invoice), index_(index), log_id_(logging::safe_context(invoice.id)) {}

  void started() const {
    logging::info(log_target, "invoice download started",
                  {{"invoice_id", logging::text(log_id_)},
                   {"invoice_index", index_ + 1},
                   {"order_date", logging::display(invoice_.order_date)}});
  }

  void succeeded(DownloadOutcome outcome) {
    if (outcome.kind == DownloadOutcome::Kind::Skipped) {
      ++summary_.skipped;
      logging::info(log_target, "invoice download skipped", {{"invoice_id", logging::text(log_id_)}});
      return;
    }
    // It was there already, so it counts as skipped; the log says why it was fetched at all.
    if (outcome.kind == DownloadOutcome::Kind::FoundInPlace) {
      ++summary_.skipped;
      logging::info(log_target, "invoice already saved under its name, recorded without replacing",
                    {{"invoice_id", logging::text(log_id_)}});
      return;
    }
    published();
    summary_.saved_files.push_back(std::move(outcome.relative_path));
    record_naming_warning(summary_, log_id_, invoice_.id, std::move(outcome.naming_warning));
    logging::info(log_target, "invoice download completed", {{"invoice_id", logging::text(log_id_)}});
  }

  // The file is published but not recorded: it counts as downloaded, and the batch stops.
  void history_failed(RecordedDownloadError::StateFailure failure, std::size_t pending) {
    published();
    record_naming_warning(summary_, log_id_, invoice_.id, std::move(failure.naming_warning));
    summary_.unattempted = pending - index_ - 1;
    logging::error(log_target, "download batch stopped because history could not be saved",
                   {{"invoice_index", index_ + 1},
                    {"invoice_id", logging::text(log_id_)},
                    {"order_date", logging::display(invoice_.order_date)},
                    {"error_kind", logging::text(state::StateError::kind_name())}});
    summary_.stop = BatchStop{invoice_.id, std::move(failure.error)};
  }

  void failed(RecordedDownloadError error) {
    logging::warn(log_target, "invoice download failed",
                  {{"invoice_index", index_ + 1},
                   {"invoice_id", logging::text(log_id_)},
                   {"order_date", logging::display(invoice_.order_date)},
                   {"error_kind", logging::text(recorded_download_error_kind(error))},
                   {"http_status", failure_http_status(error)}});
    summary_.failures.push_back(DownloadFailure{invoice_.id, std::move(error)});
  }

 private:
  void published() {
    ++summary_.downloaded;
    summary_.saved_years.insert(invoice_.order_date.year());
  }

  BatchSummary& summary_;
  const Invoice& invoice_;
  std::size_t index_;
  std::string log_id_;
};

}  // namespace

BatchSummary run_download_plan(const vendor::VendorClient& client, const paths::AppPaths& paths,
                               state::DownloadState& state, DownloadPlan plan, const ProgressHandler& on_progress) {
  const std::size_t pending = plan.pending.size();
  logging::info(log_target, "download batch started",
                {{"discovered", plan.discovered},
                 {"skipped", plan.skipped},
                 {"pending", pending},
                 {"mode", logging::display(state::download_mode_name(plan.mode))}});

  BatchSummary summary;
  summary.skipped = plan.skipped;
  for (std::size_t index = 0; index < pending; ++index) {
    const Invoice& invoice = plan.pending[index];
    InvoiceTurn turn{summary, invoice, index};
    turn.started();
    auto outcome = downloads::download_recorded_invoice(client, paths, state, invoice, plan.mode);
    on_progress(index + 1);
    if (outcome) {
      turn.succeeded(std::move(*outcome));
    } else if (const auto* history = outcome.error().state_failure()) {
      turn.history_failed(*history, pending);
      break;
    } else {
      turn.failed(std::move(outcome).error());
    }
  }

  logging::info(log_target, "download batch finished",
                {{"downloaded", summary.downloaded},
                 {"skipped", summary.skipped},
                 {"failed", summary.failures.size()},
                 {"unattempted", summary.unattempted}});
  return summary;
}

void record_naming_warning(BatchSummary& summary, std::string_view log_invoice_id, std::string_view invoice_id,
                           std::optional<downloads::InvoiceNamingWarning> warning) {
  if (!warning) return;
  const std::string fallback_filename = logging::safe_context(warning->fallback_filename);
  const std::string reason = warning->message();
  logging::warn(log_target, "invoice filename fallback used",
                {{"invoice_id", logging::text(log_invoice_id)},
                 {"fallback_filename", logging::text(fallback_filename)},
                 {"reason", logging::text(reason)}});
  summary.naming_warnings.push_back(DownloadNamingWarning{std::string{invoice_id}, std::move(*warning)});
}

std::string_view recorded_download_error_kind(const RecordedDownloadError& error) {
  switch (error.kind()) {
    case RecordedDownloadError::Kind::Path: return "path";
    case RecordedDownloadError::Kind::Download: return error.download_error()->kind_name();
    case RecordedDownloadError::Kind::State: return state::StateError::kind_name();
  }
  return {};
}

}  // namespace tavrell_downloader::batch
