#include "support/virtual_screen.hpp"

#include <algorithm>
#include <charconv>

#include "text/display_width.hpp"
#include "text/utf8.hpp"

namespace tavrell_downloader::test_support {
namespace {

// Length of the escape sequence at the start of `bytes`, or 0 when it is not complete yet.
std::size_t escape_length(std::string_view bytes) {
  if (bytes.size() < 2) return 0;
  if (bytes[1] == '[') {
    for (std::size_t i = 2; i < bytes.size(); ++i) {
      if (bytes[i] >= 0x40 && bytes[i] <= 0x7E) return i + 1;
    }
    return 0;
  }
  if (bytes[1] == ']') {  // operating system command, ended by BEL or ESC backslash
    for (std::size_t i = 2; i < bytes.size(); ++i) {
      if (bytes[i] == '\a') return i + 1;
      if (bytes[i] == '\x1b' && i + 1 < bytes.size()) return i + 2;
    }
    return 0;
  }
  return 2;
}

std::size_t utf8_length(unsigned char lead) {
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

std::size_t first_number(std::string_view parameters, std::size_t fallback) {
  std::size_t value = 0;
  const std::string_view first = parameters.substr(0, parameters.find(';'));
  const auto [end, error] = std::from_chars(first.data(), first.data() + first.size(), value);
  if (error != std::errc{} || value == 0) return fallback;
  return value;
}

}  // namespace

void VirtualScreen::feed(std::string_view bytes) {
  pending_ += bytes;
  std::size_t i = 0;
  while (i < pending_.size()) {
    const auto byte = static_cast<unsigned char>(pending_[i]);
    if (byte == 0x1b) {
      const std::size_t length = escape_length(std::string_view(pending_).substr(i));
      if (length == 0) break;
      if (pending_[i + 1] == '[') {
        control_sequence(std::string_view(pending_).substr(i + 2, length - 3),
                         pending_[i + length - 1]);
      }
      i += length;
    } else if (byte == '\r') {
      cursor_column_ = 0;
      ++i;
    } else if (byte == '\n') {
      move_down(1);
      ++i;
    } else if (byte == '\b') {
      if (cursor_column_ > 0) --cursor_column_;
      ++i;
    } else if (byte < 0x20 || byte == 0x7f) {
      ++i;
    } else {
      const std::size_t length = utf8_length(byte);
      if (i + length > pending_.size()) break;
      std::size_t position = i;
      print(text::decode_next(pending_, position));
      i = position;
    }
  }
  pending_.erase(0, i);
}

void VirtualScreen::set_columns(std::size_t columns) {
  if (columns < columns_) {
    std::vector<std::vector<Cell>> rewrapped;
    std::size_t cursor_row = 0;
    for (std::size_t r = 0; r < grid_.size(); ++r) {
      if (r == cursor_row_) cursor_row = rewrapped.size() + cursor_column_ / columns;
      const std::vector<Cell>& cells = grid_[r];
      std::size_t start = 0;
      do {
        const std::size_t end = std::min(cells.size(), start + columns);
        rewrapped.emplace_back(cells.begin() + static_cast<std::ptrdiff_t>(start),
                               cells.begin() + static_cast<std::ptrdiff_t>(end));
        start = end;
      } while (start < cells.size());
    }
    if (cursor_row_ >= grid_.size()) cursor_row = rewrapped.size() + cursor_row_ - grid_.size();
    grid_ = std::move(rewrapped);
    cursor_row_ = cursor_row;
    cursor_row_limit_ = std::max(cursor_row_, grid_.empty() ? 0 : grid_.size() - 1);
    cursor_column_ %= columns;
  }
  columns_ = columns;
}

void VirtualScreen::print(char32_t c) {
  const auto width = static_cast<std::size_t>(text::display_width(c));
  if (width == 0) return;
  if (cursor_column_ + width > columns_) {  // automatic wrap at the right margin
    move_down(1);
    cursor_column_ = 0;
  }
  std::vector<Cell>& cells = row(cursor_row_);
  cells.resize(std::max(cells.size(), cursor_column_ + width));
  cells[cursor_column_].glyph.clear();
  text::append_utf8(cells[cursor_column_].glyph, c);
  if (width == 2) cells[cursor_column_ + 1].glyph.clear();
  cursor_column_ += width;
}

void VirtualScreen::control_sequence(std::string_view parameters, char final_byte) {
  if (parameters.starts_with('?')) return;  // modes such as cursor visibility
  const std::size_t count = first_number(parameters, 1);
  switch (final_byte) {
    case 'A':
      cursor_row_ = std::max(top(), cursor_row_ - std::min(count, cursor_row_));
      break;
    case 'B':
      cursor_row_ = std::min(cursor_row_ + count, top() + height_ - 1);
      break;
    case 'C':
      cursor_column_ = std::min(cursor_column_ + count, columns_ - 1);
      break;
    case 'D':
      cursor_column_ -= std::min(count, cursor_column_);
      break;
    case 'G':
      cursor_column_ = std::min(count - 1, columns_ - 1);
      break;
    case 'K':
      erase_line_from(cursor_column_);
      break;
    case 'J':
      erase_line_from(cursor_column_);
      if (grid_.size() > cursor_row_ + 1) grid_.resize(cursor_row_ + 1);
      break;
    default:
      break;  // colours and anything a prompt does not use
  }
}

void VirtualScreen::move_down(std::size_t rows) {
  cursor_row_ += rows;
  cursor_row_limit_ = std::max(cursor_row_limit_, cursor_row_);
}

std::vector<VirtualScreen::Cell>& VirtualScreen::row(std::size_t index) {
  if (grid_.size() <= index) grid_.resize(index + 1);
  return grid_[index];
}

void VirtualScreen::erase_line_from(std::size_t column) {
  std::vector<Cell>& cells = row(cursor_row_);
  if (cells.size() > column) cells.resize(column);
}

std::vector<std::string> VirtualScreen::rows() const {
  std::vector<std::string> result;
  for (const auto& cells : grid_) {
    std::string line;
    for (std::size_t i = 0; i < cells.size(); ++i) {
      if (!cells[i].glyph.empty()) {
        line += cells[i].glyph;
      } else if (i == 0 || text::display_width(cells[i - 1].glyph) != 2) {
        line += ' ';
      }
    }
    line.erase(line.find_last_not_of(' ') + 1);
    result.push_back(std::move(line));
  }
  return result;
}

std::string VirtualScreen::text() const {
  std::string out;
  for (const std::string& line : rows()) out += line + "\n";
  return out;
}

std::size_t VirtualScreen::count(std::string_view needle) const {
  const std::string all = text();
  std::size_t found = 0;
  for (std::size_t at = all.find(needle); at != std::string::npos;
       at = all.find(needle, at + needle.size())) {
    ++found;
  }
  return found;
}

std::string strip_escape_sequences(std::string_view bytes) {
  std::string out;
  for (std::size_t i = 0; i < bytes.size();) {
    if (bytes[i] == '\x1b') {
      const std::size_t length = escape_length(bytes.substr(i));
      i += length == 0 ? bytes.size() - i : length;
    } else {
      out += bytes[i++];
    }
  }
  return out;
}

}  // namespace tavrell_downloader::test_support
