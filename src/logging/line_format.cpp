#include "logging/line_format.hpp"

#include <fmt/format.h>

#include "calendar/date.hpp"
#include "text/utf8.hpp"

namespace tavrell_downloader::logging {
namespace {

void append_escape(std::string& line, char32_t c) {
  switch (c) {
    case U'\n':
      line += "\\n";
      return;
    case U'\r':
      line += "\\r";
      return;
    case U'\t':
      line += "\\t";
      return;
    case U'\0':
      line += "\\0";
      return;
    default:
      fmt::format_to(std::back_inserter(line), "\\u{{{:x}}}", static_cast<std::uint32_t>(c));
  }
}

}  // namespace

void append_escaped(std::string& line, std::string_view value, Quoting quoting) {
  const bool quoted = quoting == Quoting::Quoted;
  if (quoted) line += '"';
  std::size_t position = 0;
  while (position < value.size()) {
    const char32_t c = text::decode_next(value, position);
    if (text::is_control_character(c)) {
      append_escape(line, c);
    } else if (quoted && (c == U'"' || c == U'\\')) {
      line += '\\';
      line += static_cast<char>(c);
    } else {
      text::append_utf8(line, c);
    }
  }
  if (quoted) line += '"';
}

void FieldValue::append_to(std::string& line) const {
  struct Appender {
    std::string& line;
    void operator()(const Text& value) const { append_escaped(line, value.value, Quoting::Quoted); }
    void operator()(const Display& value) const { append_escaped(line, value.value, Quoting::Bare); }
    void operator()(std::int64_t number) const { fmt::format_to(std::back_inserter(line), "{}", number); }
    void operator()(std::uint64_t number) const { fmt::format_to(std::back_inserter(line), "{}", number); }
    void operator()(calendar::Date date) const { line += calendar::format_iso_date(date); }
  };
  std::visit(Appender{line}, value_);
}

std::string format_line(const Event& event, std::chrono::system_clock::time_point time) {
  std::string line = calendar::format_rfc3339_utc_micros(time);
  line += ' ';
  line += level_label(event.level);
  line += ' ';
  append_escaped(line, event.target, Quoting::Bare);
  line += ": ";
  append_escaped(line, event.message, Quoting::Bare);
  for (const Field& field : event.fields) {
    line += ' ';
    line += field.name;
    line += '=';
    field.value.append_to(line);
  }
  line += '\n';
  return line;
}

}  // namespace tavrell_downloader::logging
