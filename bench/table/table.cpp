#include "table/table.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>

#include "text/utf8.hpp"

namespace tavrell_downloader::bench {
namespace {

using Cells = std::array<std::string, 5>;

Cells cells_of(const Row& row) {
  const std::string met = !row.met ? "—" : *row.met ? "yes" : "NO";
  return {row.figure, row.measured, row.goal, met, row.setup};
}

// Padded by characters, not bytes: the cells hold "≤", "×" and "—".
std::string padded(const std::string& text, std::size_t width) {
  const std::size_t length = text::count_scalar_values(text);
  return text + std::string(width > length ? width - length : 0, ' ');
}

std::string format_line(const Cells& cells, const std::array<std::size_t, 5>& widths) {
  std::string line = "|";
  for (std::size_t column = 0; column < cells.size(); ++column) {
    line += " " + padded(cells[column], widths[column]) + " |";
  }
  return line + "\n";
}

}  // namespace

std::string format_table(const std::vector<Row>& rows) {
  const Cells header = {"Figure", "Measured", "Goal", "Met", "Setup"};
  std::vector<Cells> body;
  std::ranges::transform(rows, std::back_inserter(body), cells_of);
  std::array<std::size_t, 5> widths{};
  for (const auto& cells : body) {
    for (std::size_t column = 0; column < cells.size(); ++column) {
      widths[column] = std::max({widths[column], text::count_scalar_values(header[column]),
                                 text::count_scalar_values(cells[column])});
    }
  }
  std::string table = format_line(header, widths);
  Cells rule;
  for (std::size_t column = 0; column < rule.size(); ++column) rule[column] = std::string(widths[column], '-');
  table += format_line(rule, widths);
  for (const auto& cells : body) table += format_line(cells, widths);
  return table;
}

}  // namespace tavrell_downloader::bench
