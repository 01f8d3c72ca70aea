#include "ui/terminal/question_line.hpp"

#include <string>

#include "text/display_width.hpp"

namespace tavrell_downloader::ui::terminal {
namespace {

constexpr std::string_view marker = "? ";

}  // namespace

Line question_line(std::string_view question, Span answer) {
  return Line{.spans = {Span{std::string(marker), Style::Marker},
                        Span{std::string(question), Style::Question}, Span{" ", Style::Plain},
                        std::move(answer)},
              .overflow = Overflow::Wrap};
}

std::size_t question_prefix_cells(std::string_view question) {
  return text::display_width(marker) + text::display_width(question) + 1;
}

Frame record_frame(std::string_view question, std::string_view answer, Style style) {
  return Frame{.lines = {question_line(question, Span{std::string(answer), style})},
               .cursor = std::nullopt};
}

}  // namespace tavrell_downloader::ui::terminal
