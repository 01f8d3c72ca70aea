#include "logging/line_format.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "logging/event.hpp"

namespace tavrell_downloader::logging {
namespace {

using namespace std::chrono;

const system_clock::time_point event_time =
    sys_days{year{2024} / 3 / 15} + 10h + 20min + 30s + 123456us;
constexpr std::string_view stamp = "2024-03-15T10:20:30.123456Z";

std::string line(Level level, std::string_view message, std::initializer_list<Field> fields = {}) {
  return format_line(Event{level, "tavrell_downloader::batch", message, fields}, event_time);
}

TEST(FormatLine, PadsEveryLevelToFiveCharacters) {
  struct Case {
    Level level;
    std::string expected_start;
  };
  const Case cases[] = {
      {Level::Error, std::string{stamp} + " ERROR "},
      {Level::Warn, std::string{stamp} + "  WARN "},
      {Level::Info, std::string{stamp} + "  INFO "},
      {Level::Debug, std::string{stamp} + " DEBUG "},
      {Level::Trace, std::string{stamp} + " TRACE "},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(line(c.level, "m"), c.expected_start + "tavrell_downloader::batch: m\n");
  }
}

TEST(FormatLine, WritesFieldsInDeclarationOrderByKind) {
  const calendar::Date date{year{2024}, month{3}, day{1}};
  struct Case {
    std::string name;
    std::vector<Field> fields;
    std::string expected_fields;
  };
  const Case cases[] = {
      {"no fields", {}, ""},
      {"text", {{"invoice_id", text("R-1")}}, R"( invoice_id="R-1")"},
      {"empty text", {{"order_number", text("")}}, R"( order_number="")"},
      {"signed and unsigned integers",
       {{"invoice_index", 3}, {"delta", -2}, {"http_status", std::uint16_t{404}},
        {"big", std::uint64_t{18446744073709551615u}}},
       " invoice_index=3 delta=-2 http_status=404 big=18446744073709551615"},
      {"display text and date",
       {{"mode", display("NewOnly")}, {"order_date", display(date)}},
       " mode=NewOnly order_date=2024-03-01"},
      {"declaration order kept",
       {{"z", 1}, {"a", text("x")}, {"m", display("Y")}},
       R"( z=1 a="x" m=Y)"},
  };
  for (const auto& c : cases) {
    const Event event{Level::Info, "tavrell_downloader::batch", "invoice download started",
                      c.fields};
    EXPECT_EQ(format_line(event, event_time),
              std::string{stamp} + "  INFO tavrell_downloader::batch: invoice download started" +
                  c.expected_fields + "\n")
        << c.name;
  }
}

TEST(FormatLine, KeepsEveryEventOnOneLine) {
  struct Case {
    std::string name;
    std::string value;
    std::string expected_text;
    std::string expected_display;
  };
  const Case cases[] = {
      {"plain", "R2024-17", R"("R2024-17")", "R2024-17"},
      {"quote", R"(a"b)", R"("a\"b")", R"(a"b)"},
      {"backslash", R"(a\b)", R"("a\\b")", R"(a\b)"},
      {"line feed and carriage return", "a\nb\rc", R"("a\nb\rc")", R"(a\nb\rc)"},
      {"tab and NUL", std::string("a\tb\0c", 5), R"("a\tb\0c")", R"(a\tb\0c)"},
      {"escape sequence", "\x1b[31mred", R"("\u{1b}[31mred")", R"(\u{1b}[31mred)"},
      {"DEL and C1 control", "\x7f\u0085", R"("\u{7f}\u{85}")", R"(\u{7f}\u{85})"},
      {"non-ASCII stays", "Gr\u00fc\u00dfe \u2026", "\"Gr\u00fc\u00dfe \u2026\"", "Gr\u00fc\u00dfe \u2026"},
      {"ill-formed UTF-8", "a\xff", "\"a\uFFFD\"", "a\uFFFD"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(line(Level::Warn, "m", {{"v", text(c.value)}}),
              std::string{stamp} + "  WARN tavrell_downloader::batch: m v=" + c.expected_text + "\n")
        << c.name;
    EXPECT_EQ(line(Level::Warn, "m", {{"v", display(c.value)}}),
              std::string{stamp} + "  WARN tavrell_downloader::batch: m v=" + c.expected_display + "\n")
        << c.name;
  }
}

TEST(FormatLine, MatchesTheFailureRecordExample) {
  const Field fields[] = {{"operation", text("login")},
                          {"error_kind", text("credentials_rejected")},
                          {"http_status", std::uint16_t{0}}};
  const Event event{Level::Error, "tavrell_downloader::logging", "vendor operation failed", fields};
  EXPECT_EQ(format_line(event, event_time),
            "2024-03-15T10:20:30.123456Z ERROR tavrell_downloader::logging: vendor operation failed "
            "operation=\"login\" error_kind=\"credentials_rejected\" http_status=0\n");
}

TEST(ApplicationTarget, AcceptsOnlyTheProgramAndItsModules) {
  struct Case {
    std::string_view target;
    bool expected;
  };
  const Case cases[] = {
      {"tavrell_downloader", true},
      {"tavrell_downloader::discovery", true},
      {"tavrell_downloader::vendor::orders", true},
      {"tavrell_downloader::", true},
      {"tavrell_downloader:x", false},
      {"tavrell_downloaderx", false},
      {"tavrell_downloader_ui", false},
      {"tavrell", false},
      {"other", false},
      {"hyper::client", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(application_target(c.target), c.expected) << c.target;
}

}  // namespace
}  // namespace tavrell_downloader::logging
