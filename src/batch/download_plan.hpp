#pragma once

#include <cstddef>
#include <vector>

#include "state/download_mode.hpp"
#include "state/download_state.hpp"
#include "vendor/invoices/invoice.hpp"

namespace tavrell_downloader::batch {

// Which of the discovered invoices a batch fetches. Each id is planned once (its first
// occurrence); in NewOnly mode invoices the history already knows are left out.
struct DownloadPlan {
  // `invoices` in discovery order; `state` is only read.
  static DownloadPlan create(std::vector<vendor::invoices::Invoice> invoices, const state::DownloadState& state,
                             state::DownloadMode mode);

  std::vector<vendor::invoices::Invoice> pending;
  std::size_t discovered = 0;
  // discovered - pending.size()
  std::size_t skipped = 0;
  state::DownloadMode mode = state::DownloadMode::NewOnly;
};

}  // namespace tavrell_downloader::batch
