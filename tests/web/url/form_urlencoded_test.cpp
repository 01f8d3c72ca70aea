#include "web/url/form_urlencoded.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavrell_downloader::web::url {
namespace {

TEST(FormUrlencodedParse, SplitsDecodesAndRepairs) {
  struct Case {
    std::string name;
    std::string input;
    std::vector<FormField> expected;
  };
  const Case cases[] = {
      {"two pairs", "a=1&b=2", {{"a", "1"}, {"b", "2"}}},
      {"empty parts are skipped", "&&a=1&&", {{"a", "1"}}},
      {"empty input", "", {}},
      {"name without equals", "a", {{"a", ""}}},
      {"empty name", "=v", {{"", "v"}}},
      {"only the first equals splits", "a=b=c", {{"a", "b=c"}}},
      {"plus is a space, escapes decode", "j=R+1%262", {{"j", "R 1&2"}}},
      {"escaped plus stays a plus", "x=%2B", {{"x", "+"}}},
      {"escaped delimiters", "%3D=%26", {{"=", "&"}}},
      {"UTF-8 escapes", "x=%C3%A4", {{"x", "\u00e4"}}},
      {"lower-case hex", "x=%c3%a4", {{"x", "\u00e4"}}},
      {"malformed escapes kept literally", "x=%zz%4&y=%", {{"x", "%zz%4"}, {"y", "%"}}},
      {"escaped invalid UTF-8", "x=%FF", {{"x", "\uFFFD"}}},
      {"raw invalid UTF-8", "x=\xc3", {{"x", "\uFFFD"}}},
      {"repeated names kept in order", "a=1&a=2", {{"a", "1"}, {"a", "2"}}},
      {"trailing empty segment", "j=R-1001&", {{"j", "R-1001"}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parse_form_urlencoded(c.input), c.expected) << c.name;
  }
}

TEST(FormUrlencodedSerialize, EncodesAllButTheSafeSet) {
  struct Case {
    std::string name;
    std::vector<FormField> fields;
    std::string expected;
  };
  const Case cases[] = {
      {"space and ampersand", {{"j", "R 1&2"}}, "j=R+1%262"},
      {"non-ASCII", {{"x", "\u00e4"}}, "x=%C3%A4"},
      {"safe set stays", {{"a", "AZaz09*-._"}}, "a=AZaz09*-._"},
      {"everything else is escaped", {{"a", "~!'()+=%/?#"}}, "a=%7E%21%27%28%29%2B%3D%25%2F%3F%23"},
      {"several fields", {{"a", "1"}, {"b", ""}}, "a=1&b="},
      {"empty name and value", {{"", ""}}, "="},
      {"no fields", {}, ""},
      {"invalid UTF-8 becomes U+FFFD", {{"x", "\xff"}}, "x=%EF%BF%BD"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(serialize_form_urlencoded(c.fields), c.expected) << c.name;
  }
}

TEST(FormUrlencoded, SerializedFieldsParseBackUnchanged) {
  const std::vector<FormField> fields = {{"kundennummer", "K-10 001"},
                                         {"passwort", "p&ss=w+rd%\u00e4\U0001F600"},
                                         {"", "="},
                                         {"\t\n", "\x7f"}};
  EXPECT_EQ(parse_form_urlencoded(serialize_form_urlencoded(fields)), fields);
}

}  // namespace
}  // namespace tavrell_downloader::web::url
