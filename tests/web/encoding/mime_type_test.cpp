#include "web/encoding/mime_type.hpp"

#include <gtest/gtest.h>

#include <string>

namespace tavrell_downloader::web::encoding {
namespace {

// A parsed media type written back as "type/subtype;name=value;…", or "failure".
std::string serialized(std::string_view text) {
  const auto mime = parse_mime_type(text);
  if (!mime) return "failure";
  std::string out = mime->type + "/" + mime->subtype;
  for (const auto& [name, value] : mime->parameters) out += ";" + name + "=" + value;
  return out;
}

TEST(MimeType, ParsesAsTheMimeSniffingRulesSay) {
  const struct {
    std::string input;
    std::string expected;
  } cases[] = {
      {"text/html", "text/html"},
      {" \tText/HTML \r\n", "text/html"},
      {"text/html;charset=UTF-8", "text/html;charset=UTF-8"},
      {"text/html ; CHARSET=utf-8 ; Foo=Bar", "text/html;charset=utf-8;foo=Bar"},
      {"text/html;charset=\"a\\\"b;c\"", "text/html;charset=a\"b;c"},
      {"text/html;charset=\"open", "text/html;charset=open"},
      {"text/html;charset=\"x\" junk;y=1", "text/html;charset=x;y=1"},
      {"text/html;charset=a b ", "text/html;charset=a b"},
      {"text/html;charset=;x=1", "text/html;x=1"},
      {"text/html;charset=\"\"", "text/html;charset="},
      {"text/html;charset", "text/html"},
      {"text/html;a b=1;c=2", "text/html;c=2"},
      {"text/html;charset=1;charset=2", "text/html;charset=1"},
      {"text/html;x=\x7f", "text/html"},
      {"text", "failure"},
      {"text/", "failure"},
      {"/html", "failure"},
      {"te xt/html", "failure"},
      {"text/ht ml", "failure"},
      {"", "failure"},
  };
  for (const auto& c : cases) EXPECT_EQ(serialized(c.input), c.expected) << c.input;
}

}  // namespace
}  // namespace tavrell_downloader::web::encoding
