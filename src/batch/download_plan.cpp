#include "batch/download_plan.hpp"

#include <string>
#include <unordered_set>

namespace tavrell_downloader::batch {

DownloadPlan DownloadPlan::create(std::vector<vendor::invoices::Invoice> invoices, const state::DownloadState& state,
                                  state::DownloadMode mode) {
  DownloadPlan plan;
  plan.discovered = invoices.size();
  plan.mode = mode;
  std::unordered_set<std::string> seen;
  for (auto& invoice : invoices) {
    if (!seen.insert(invoice.id).second) continue;
    if (mode == state::DownloadMode::NewOnly && state.is_downloaded(invoice.id)) continue;
    plan.pending.push_back(std::move(invoice));
  }
  plan.skipped = plan.discovered - plan.pending.size();
  return plan;
}

}  // namespace tavrell_downloader::batch
