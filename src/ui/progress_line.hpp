#pragma once

#include <cstddef>
#include <cstdint>

#include "ui/progress.hpp"
#include "ui/terminal/frame.hpp"

namespace tavrell_downloader::ui {

inline constexpr std::size_t progress_bar_cells = 40;

// The spinner line, "{spinner} Listing orders…", at animation step `tick`.
terminal::Line spinner_line(std::size_t tick);

// The bar line of `bar`: a 40-cell bar whose done part ("=" up to a ">" edge) is cyan and
// whose remaining part ("-") is blue, then the counts.
terminal::Line bar_line(ProgressBar bar, std::uint64_t position, std::uint64_t length);

}  // namespace tavrell_downloader::ui
