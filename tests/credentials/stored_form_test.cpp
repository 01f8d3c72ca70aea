#include "credentials/stored_form.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tavrell_downloader::credentials {
namespace {

using namespace std::string_view_literals;

// {"identifier":"","password":""}
constexpr std::size_t empty_record_units = 31;

std::string repeat(std::string_view piece, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

TEST(StoredFormWriter, WritesCompactJsonIdentifierFirstWithStandardEscaping) {
  struct Case {
    Credentials credentials;
    std::string expected;
  };
  const Case cases[] = {
      {{"12345", "secret"}, R"({"identifier":"12345","password":"secret"})"},
      {{"", ""}, R"({"identifier":"","password":""})"},
      {{"kunde@example.de", R"(a"b\c/d)"},
       R"({"identifier":"kunde@example.de","password":"a\"b\\c/d"})"},
      {{"x", "\b\f\n\r\t\x01\x1f\x7f"},
       R"({"identifier":"x","password":"\b\f\n\r\t\u0001\u001f)" "\x7f\"}"},
      {{"Jürgen", "Grüße€😀"}, "{\"identifier\":\"Jürgen\",\"password\":\"Grüße€😀\"}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    const auto text = write_stored_form(c.credentials);
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(*text, c.expected);
    EXPECT_EQ(read_stored_form(*text), c.credentials);
  }
}

TEST(StoredFormWriter, RefusesTextThatIsNotUtf8) {
  EXPECT_FALSE(write_stored_form({"ok", "bad\xff"}).has_value());
  EXPECT_FALSE(write_stored_form({"\xc3", "ok"}).has_value());
}

TEST(StoredFormWriter, LimitsTheTextTo1280Utf16CodeUnitsAfterEscaping) {
  const std::size_t room = max_stored_form_utf16_units - empty_record_units;
  struct Case {
    std::string password;
    bool fits;
  };
  const Case cases[] = {
      {repeat("a", room), true},
      {repeat("a", room + 1), false},
      // Outside the Basic Multilingual Plane a character takes two code units.
      {repeat("😀", room / 2) + repeat("a", room % 2), true},
      {repeat("😀", room / 2 + 1), false},
      // Three UTF-8 bytes, one code unit.
      {repeat("€", room), true},
      // An escaped quotation mark is two characters of the stored text.
      {repeat("\"", room / 2) + repeat("a", room % 2), true},
      {repeat("\"", room / 2 + 1), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.password.size());
    const auto text = write_stored_form({"", c.password});
    EXPECT_EQ(text.has_value(), c.fits);
    if (text) {
      EXPECT_EQ(count_utf16_code_units(*text), max_stored_form_utf16_units);
    }
  }
}

TEST(StoredFormReader, FollowsTheRecordRules) {
  const Credentials record{"id", "pw"};
  struct Case {
    std::string text;
    std::optional<Credentials> expected;
  };
  const Case cases[] = {
      {R"({"identifier":"id","password":"pw"})", record},
      {R"({"password":"pw","identifier":"id"})", record},
      {" {\n \"identifier\" : \"id\" ,\t\"password\":\"pw\" } ", record},
      {R"({"identifier":"id","note":1,"password":"pw","x":[true,null,{"a":"b"}]})", record},
      // Members of an ignored member's value are not the record's members.
      {R"({"identifier":"id","extra":{"identifier":1,"password":[]},"password":"pw"})", record},
      {R"({"identifier":"\u0069d","password":"\ud83d\ude00\u00fc"})",
       Credentials{"id", "😀ü"}},
      {R"({"identifier":"","password":""})", Credentials{"", ""}},
      // Missing members.
      {R"({"identifier":"id"})", std::nullopt},
      {R"({"password":"pw"})", std::nullopt},
      {"{}", std::nullopt},
      // Members that are not strings.
      {R"({"identifier":12345,"password":"pw"})", std::nullopt},
      {R"({"identifier":"id","password":null})", std::nullopt},
      {R"({"identifier":"id","password":true})", std::nullopt},
      {R"({"identifier":["id"],"password":"pw"})", std::nullopt},
      {R"({"identifier":"id","password":{"text":"pw"}})", std::nullopt},
      // Repeated members, even with equal values.
      {R"({"identifier":"id","identifier":"id","password":"pw"})", std::nullopt},
      {R"({"identifier":"id","password":"pw","password":"other"})", std::nullopt},
      // Not one JSON object.
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"not json", std::nullopt},
      {R"(["id","pw"])", std::nullopt},
      {R"("id")", std::nullopt},
      {"42", std::nullopt},
      {R"({"identifier":"id","password":"pw"} x)", std::nullopt},
      {R"({"identifier":"id","password":"pw"}{})", std::nullopt},
      {R"({"identifier":"id","password":"pw",})", std::nullopt},
      // A torn write or two records run together: a NUL byte is not whitespace.
      {std::string("{\"identifier\":\"id\",\"password\":\"pw\"}\0{\"x\":1}"sv), std::nullopt},
      {std::string("{\"identifier\":\"id\",\"password\":\"pw\"}\0"sv), std::nullopt},
      // A byte-order mark in front is no content.
      {"\xef\xbb\xbf{\"identifier\":\"id\",\"password\":\"pw\"}", record},
      {R"({'identifier':'id','password':'pw'})", std::nullopt},
      // Not valid Unicode.
      {"{\"identifier\":\"id\",\"password\":\"p\xffw\"}", std::nullopt},
      {"{\"identifier\":\"id\",\"password\":\"\xed\xa0\x80\"}", std::nullopt},
      {R"({"identifier":"id","password":"\ud800"})", std::nullopt},
      {"{\"identifier\":\"id\",\"password\":\"a\nb\"}", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(read_stored_form(c.text), c.expected);
  }
}

TEST(StoredFormReader, RefusesEveryTruncation) {
  const std::string text = R"({"identifier":"id","password":"p\"w"})";
  for (std::size_t length = 0; length < text.size(); ++length) {
    SCOPED_TRACE(length);
    EXPECT_EQ(read_stored_form(text.substr(0, length)), std::nullopt);
  }
}

TEST(StoredFormReader, RefusesTextOverTheSizeLimit) {
  const std::string start = R"({"identifier":"id","password":"pw","pad":")";
  const std::size_t pad = max_stored_form_utf16_units - start.size() - 2;
  EXPECT_TRUE(read_stored_form(start + repeat("a", pad) + "\"}").has_value());
  EXPECT_FALSE(read_stored_form(start + repeat("a", pad + 1) + "\"}").has_value());
  EXPECT_FALSE(read_stored_form(start + repeat("a", pad - 1) + "😀\"}").has_value());
}

}  // namespace
}  // namespace tavrell_downloader::credentials
