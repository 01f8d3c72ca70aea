#pragma once

#include <cstddef>
#include <cstdint>

#include "ui/progress.hpp"
#include "ui/terminal/frame.hpp"
#include "ui/terminal/glyphs.hpp"

namespace tavrell_downloader::ui {

// The bar's width where the terminal has room for it and its counts.
inline constexpr std::size_t progress_bar_cells = 40;
// Below this a bar says too little; a terminal narrower than it and the counts gets the
// line over two rows instead.
inline constexpr std::size_t narrowest_bar_cells = 10;

// The spinner line, "{spinner} Listing orders…", at animation step `tick`.
terminal::Line spinner_line(std::size_t tick, const terminal::Glyphs& glyphs);

// The bar line of `bar` for a terminal `columns` wide: a bar whose done part ("=" up to a
// ">" edge) is cyan and whose remaining part ("-") is blue, then the counts. The bar is 40
// cells, or narrower so that the line fits in one row of a narrow terminal.
terminal::Line bar_line(ProgressBar bar, std::uint64_t position, std::uint64_t length, std::size_t columns,
                        const terminal::Glyphs& glyphs);

}  // namespace tavrell_downloader::ui
