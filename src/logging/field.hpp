#pragma once

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "calendar/date.hpp"

namespace tavrell_downloader::logging {

// The value of one named field of a log event. It only refers to the caller's text, so
// building an event costs nothing until the event is known to be written.
//
//   {"invoice_id", text(id)}          -> invoice_id="R-1"   (quoted, escaped)
//   {"invoice_index", 3}              -> invoice_index=3
//   {"mode", display("NewOnly")}      -> mode=NewOnly       (a display form, unquoted)
//   {"order_date", display(date)}     -> order_date=2024-03-15
class FieldValue {
 public:
  template <std::integral Number>
    requires(!std::same_as<Number, bool>)
  FieldValue(Number number) {  // NOLINT(google-explicit-constructor): call sites stay short
    if constexpr (std::is_signed_v<Number>) {
      value_ = static_cast<std::int64_t>(number);
    } else {
      value_ = static_cast<std::uint64_t>(number);
    }
  }

  static FieldValue text(std::string_view value) { return FieldValue{Text{value}}; }
  static FieldValue display(std::string_view value) { return FieldValue{Display{value}}; }
  static FieldValue display(calendar::Date date) { return FieldValue{date}; }

  // Appends the value as it stands after "name=".
  void append_to(std::string& line) const;

 private:
  struct Text {
    std::string_view value;
  };
  struct Display {
    std::string_view value;
  };
  using Value = std::variant<Text, Display, std::int64_t, std::uint64_t, calendar::Date>;

  explicit FieldValue(Value value) : value_(value) {}

  Value value_;
};

struct Field {
  std::string_view name;
  FieldValue value;
};

// A text value: written in double quotes with backslash escapes.
inline FieldValue text(std::string_view value) { return FieldValue::text(value); }

// A value written in its display form, unquoted: enumeration names, dates.
inline FieldValue display(std::string_view value) { return FieldValue::display(value); }
inline FieldValue display(calendar::Date date) { return FieldValue::display(date); }

}  // namespace tavrell_downloader::logging
