#include "ui/progress_line.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include <fmt/format.h>

namespace tavrell_downloader::ui {
namespace {

constexpr std::array<std::string_view, 10> spinner_glyphs = {"⠋", "⠙", "⠹", "⠸", "⠼",
                                                             "⠴", "⠦", "⠧", "⠇", "⠏"};

// Cells of the done part; an empty range counts as complete.
std::size_t done_cells(std::uint64_t position, std::uint64_t length) {
  if (length == 0) return progress_bar_cells;
  const std::uint64_t clamped = std::min(position, length);
  // In floating point, so that a product of huge counts cannot overflow.
  const long double fraction = static_cast<long double>(clamped) / static_cast<long double>(length);
  return std::min(progress_bar_cells, static_cast<std::size_t>(
                                          fraction * static_cast<long double>(progress_bar_cells)));
}

std::string counts(ProgressBar bar, std::uint64_t position, std::uint64_t length) {
  switch (bar) {
    case ProgressBar::Discovery:
      return fmt::format(" Collecting invoice download links — {}/{} orders", position, length);
    case ProgressBar::Download:
      return fmt::format(" {}/{} downloading", position, length);
  }
  return {};
}

}  // namespace

terminal::Line spinner_line(std::size_t tick) {
  return terminal::Line{
      .spans = {terminal::Span{std::string(spinner_glyphs[tick % spinner_glyphs.size()]),
                               terminal::Style::Marker},
                terminal::Span{" Listing orders…", terminal::Style::Plain}},
      .overflow = terminal::Overflow::Truncate};
}

terminal::Line bar_line(ProgressBar bar, std::uint64_t position, std::uint64_t length) {
  const std::size_t done = done_cells(position, length);
  std::string done_part(done, '=');
  std::string remaining_part;
  if (done < progress_bar_cells) {
    done_part += '>';
    remaining_part.assign(progress_bar_cells - done - 1, '-');
  }
  return terminal::Line{
      .spans = {terminal::Span{std::move(done_part), terminal::Style::BarDone},
                terminal::Span{std::move(remaining_part), terminal::Style::BarRemaining},
                terminal::Span{counts(bar, position, length), terminal::Style::Plain}},
      .overflow = terminal::Overflow::Truncate};
}

}  // namespace tavrell_downloader::ui
