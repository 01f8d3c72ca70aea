#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "paths/app_paths.hpp"
#include "state/download_mode.hpp"
#include "state/download_state.hpp"
#include "vendor/vendor_client.hpp"

namespace tavrell_downloader::ui {

// What the menu's three download entries run: the year (none for the recent orders), the
// borrowed session, folders and history, and the mode. It reports its own results.
using DownloadCommand = std::function<void(std::optional<std::int32_t> year, const vendor::VendorClient& client,
                                           const paths::AppPaths& paths, state::DownloadState& history,
                                           state::DownloadMode mode)>;

}  // namespace tavrell_downloader::ui
