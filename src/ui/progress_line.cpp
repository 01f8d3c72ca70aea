#include "ui/progress_line.hpp"

#include <algorithm>
#include <string_view>

#include <fmt/format.h>

#include "text/display_width.hpp"

namespace tavrell_downloader::ui {
namespace {

// Cells of the done part; an empty range counts as complete.
std::size_t done_cells(std::uint64_t position, std::uint64_t length, std::size_t bar_cells) {
  if (length == 0) return bar_cells;
  const std::uint64_t clamped = std::min(position, length);
  // In floating point, so that a product of huge counts cannot overflow.
  const long double fraction = static_cast<long double>(clamped) / static_cast<long double>(length);
  return std::min(bar_cells, static_cast<std::size_t>(fraction * static_cast<long double>(bar_cells)));
}

std::string counts(ProgressBar bar, std::uint64_t position, std::uint64_t length, const terminal::Glyphs& glyphs) {
  switch (bar) {
    case ProgressBar::Discovery:
      return fmt::format(" Collecting invoice download links {} {}/{} orders", glyphs.dash, position, length);
    case ProgressBar::Download:
      return fmt::format(" {}/{} downloading", position, length);
  }
  return {};
}

std::size_t bar_cells_for(std::size_t columns, std::size_t counts_cells) {
  const std::size_t room = columns > counts_cells ? columns - counts_cells : 0;
  return std::clamp(room, narrowest_bar_cells, progress_bar_cells);
}

}  // namespace

terminal::Line spinner_line(std::size_t tick, const terminal::Glyphs& glyphs) {
  return terminal::Line{
      .spans = {terminal::Span{std::string(glyphs.spinner[tick % glyphs.spinner.size()]), terminal::Style::Marker},
                terminal::Span{fmt::format(" Listing orders{}", glyphs.ellipsis), terminal::Style::Plain}},
      .overflow = terminal::Overflow::Truncate};
}

terminal::Line bar_line(ProgressBar bar, std::uint64_t position, std::uint64_t length, std::size_t columns,
                        const terminal::Glyphs& glyphs) {
  std::string counts_text = counts(bar, position, length, glyphs);
  const std::size_t bar_cells = bar_cells_for(columns, text::display_width(counts_text));
  const std::size_t done = done_cells(position, length, bar_cells);
  std::string done_part(done, '=');
  std::string remaining_part;
  if (done < bar_cells) {
    done_part += '>';
    remaining_part.assign(bar_cells - done - 1, '-');
  }
  return terminal::Line{.spans = {terminal::Span{std::move(done_part), terminal::Style::BarDone},
                                  terminal::Span{std::move(remaining_part), terminal::Style::BarRemaining},
                                  terminal::Span{std::move(counts_text), terminal::Style::Plain}},
                        .overflow = terminal::Overflow::Truncate};
}

}  // namespace tavrell_downloader::ui
