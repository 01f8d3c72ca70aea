#include "web/url/url.hpp"

#include <gtest/gtest.h>

#include <string>

namespace tavrell_downloader::web::url {
namespace {

constexpr std::string_view portal_page = "https://www.tavrell.de/konto_tracking.htm";

Url must_parse(std::string_view input, const Url* base = nullptr) {
  auto url = Url::parse(input, base);
  EXPECT_TRUE(url.has_value()) << "failed to parse: " << input;
  return url ? *url : *Url::parse("about:blank");
}

std::string repeat(std::string_view unit, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += unit;
  return out;
}

// Links a hostile page could carry, resolved against the page they sit on. The origin
// decides whether the program may follow them, so each must land where a browser would.
TEST(UrlOrigin, HostileLinksResolveWhereABrowserWouldTakeThem) {
  struct Case {
    std::string name;
    std::string href;
    std::string resolved;  // "" when the link must not parse
    bool same_origin;
  };
  const Case cases[] = {
      {"absolute path", "/konto_tracking_detail.htm?nId=123456",
       "https://www.tavrell.de/konto_tracking_detail.htm?nId=123456", true},
      {"relative path", "konto_tracking.htm?limit=50&page=3",
       "https://www.tavrell.de/konto_tracking.htm?limit=50&page=3", true},
      {"default port written out", "https://www.tavrell.de:443/x", "https://www.tavrell.de/x",
       true},
      {"default port with leading zeros", "https://www.tavrell.de:0443/x",
       "https://www.tavrell.de/x", true},
      {"upper-case host", "HTTPS://WWW.TAVRELL.DE/x", "https://www.tavrell.de/x", true},
      {"extra slashes after the scheme", "https:///www.tavrell.de/x", "https://www.tavrell.de/x",
       true},
      {"scheme without slashes is relative", "https:evil.com", "https://www.tavrell.de/evil.com",
       true},
      {"user info keeps the origin", "https://user:pw@www.tavrell.de/",
       "https://user:pw@www.tavrell.de/", true},
      {"encoded dots climb only to the root", "/%2e%2e/%2E./a/.%2e/b", "https://www.tavrell.de/b",
       true},
      {"fragment only", "#top", "https://www.tavrell.de/konto_tracking.htm#top", true},
      {"fullwidth letters map to the same host", "https://\uff57\uff57\uff57.tavrell.de/",
       "https://www.tavrell.de/", true},
      {"other port", "https://www.tavrell.de:8443/", "https://www.tavrell.de:8443/", false},
      {"plain http", "http://www.tavrell.de/", "http://www.tavrell.de/", false},
      {"protocol-relative", "//evil.com/x", "https://evil.com/x", false},
      {"two backslashes", "\\\\evil.com", "https://evil.com/", false},
      {"slash backslash", "/\\evil.com", "https://evil.com/", false},
      {"backslash slash", "\\/evil.com", "https://evil.com/", false},
      {"other scheme without slashes", "http:evil.com", "http://evil.com/", false},
      {"portal host as user name", "https://www.tavrell.de@evil.com/",
       "https://www.tavrell.de@evil.com/", false},
      {"encoded slash in user info", "https://www.tavrell.de%2F@evil.com/",
       "https://www.tavrell.de%2F@evil.com/", false},
      {"portal host as a subdomain", "https://www.tavrell.de.evil.com/",
       "https://www.tavrell.de.evil.com/", false},
      {"trailing dot is another host", "https://www.tavrell.de./", "https://www.tavrell.de./",
       false},
      {"tab inside the scheme", "java\tscript:alert(1)", "javascript:alert(1)", false},
      {"newline inside the host", "//ev\nil.com/", "https://evil.com/", false},
      {"leading control characters", "\x01 javascript:alert(1)", "javascript:alert(1)", false},
      {"javascript", "javascript:alert(1)", "javascript:alert(1)", false},
      {"data", "data:text/html,<script>x</script>", "data:text/html,<script>x</script>", false},
      {"mailto", "mailto:rechnung@tavrell.de", "mailto:rechnung@tavrell.de", false},
      {"IDN look-alike", "https://www.t\u00e4vrell.de/", "https://www.xn--tvrell-bua.de/", false},
      {"ideographic full stop", "https://www.tavrell.de\u3002evil.com/",
       "https://www.tavrell.de.evil.com/", false},
      {"hex and short IPv4", "https://0x7f.1/", "https://127.0.0.1/", false},
      {"octal IPv4", "https://0177.0.0.1/", "https://127.0.0.1/", false},
      {"single-number IPv4", "https://2130706433/", "https://127.0.0.1/", false},
      {"IPv6 loopback", "https://[0:0::1]/", "https://[::1]/", false},
      {"five IPv4 parts", "https://1.2.3.4.5/", "", false},
      {"IPv4 part too large", "https://127.0.0.256/", "", false},
      {"port above 65535", "https://www.tavrell.de:65536/", "", false},
      {"port with letters", "https://www.tavrell.de:443x/", "", false},
      {"encoded NUL in the host", "https://evil.com%00.tavrell.de/", "", false},
      {"space in the host", "https://ev il.com/", "", false},
      {"empty host", "https://", "", false},
      {"user info without host", "https://user@/", "", false},
      {"unclosed IPv6", "https://[::1/", "", false},
  };
  const Url base = must_parse(portal_page);
  for (const auto& c : cases) {
    const auto url = Url::parse(c.href, &base);
    if (c.resolved.empty()) {
      EXPECT_FALSE(url.has_value()) << c.name << ": parsed as " << (url ? url->href() : "");
      continue;
    }
    ASSERT_TRUE(url.has_value()) << c.name;
    EXPECT_EQ(url->href(), c.resolved) << c.name;
    EXPECT_EQ(url->origin() == base.origin(), c.same_origin)
        << c.name << ": origin " << url->origin().serialize();
  }
}

TEST(UrlOrigin, SerializesWithTheDefaultPortFilledIn) {
  const Origin portal = must_parse("https://www.tavrell.de:443/a?b#c").origin();
  EXPECT_FALSE(portal.is_opaque());
  EXPECT_EQ(portal.scheme(), "https");
  EXPECT_EQ(portal.host(), "www.tavrell.de");
  EXPECT_EQ(portal.port(), 443);
  EXPECT_EQ(portal.serialize(), "https://www.tavrell.de");

  const Origin test_portal = must_parse("https://127.0.0.1:8443/").origin();
  EXPECT_EQ(test_portal.port(), 8443);
  EXPECT_EQ(test_portal.serialize(), "https://127.0.0.1:8443");
  EXPECT_EQ(must_parse("ws://[::1]/").origin().serialize(), "ws://[::1]");
}

TEST(UrlOrigin, OpaqueOriginsEqualNothing) {
  for (std::string_view input :
       {"file:///tmp/x", "data:,x", "javascript:void(0)", "sc://host/", "blob:x"}) {
    const Origin origin = must_parse(input).origin();
    EXPECT_TRUE(origin.is_opaque()) << input;
    EXPECT_EQ(origin.serialize(), "null") << input;
    EXPECT_FALSE(origin == origin) << input;
    EXPECT_FALSE(origin == must_parse(portal_page).origin()) << input;
  }
}

// A blob URL takes its creator's origin, as the URL Standard says. It is never a URL the
// program may request, so callers that act on an origin check the scheme as well.
TEST(UrlOrigin, BlobUrlTakesTheOriginOfTheUrlInside) {
  const Url blob = must_parse("blob:https://www.tavrell.de/x");
  EXPECT_EQ(blob.scheme(), "blob");
  EXPECT_EQ(blob.origin(), must_parse(portal_page).origin());
}

// The conformance data has no file: cases; these are the drive-letter rules browsers share.
TEST(UrlFile, DriveLettersAndLocalhost) {
  struct Case {
    std::string input;
    std::string base;  // "" for none
    std::string href;
  };
  const Case cases[] = {
      {"file:///C:/a/../../b", "", "file:///C:/b"},
      {"file:///C|/x", "", "file:///C:/x"},
      {"file://C|/x", "", "file:///C:/x"},
      {"file://localhost/x", "", "file:///x"},
      {"file://LOCALHOST/x", "", "file:///x"},
      {"file://example.com/x", "", "file://example.com/x"},
      {"file:c:\\foo\\bar.html", "file:///tmp/mock/path", "file:///c:/foo/bar.html"},
      {"/c:/foo/bar", "file:///c:/baz/qux", "file:///c:/foo/bar"},
      {"..\\..\\y", "file:///C:/a/b", "file:///C:/y"},
      {"/", "file:///C:/a/b", "file:///C:/"},
      {"C|", "file://host/dir/file", "file://host/C:"},
      {"file:..", "http://www.example.com/test", "file:///"},
      {"?q", "file:///a/b?x#y", "file:///a/b?q"},
      {"\\\\server\\file", "file:///tmp/mock/path", "file://server/file"},
      {"//C|/foo/bar", "file:///tmp/mock/path", "file:///C:/foo/bar"},
      {"file://localhost//a//../..//foo", "", "file://///foo"},
  };
  for (const auto& c : cases) {
    std::optional<Url> base;
    if (!c.base.empty()) base = must_parse(c.base);
    const auto url = Url::parse(c.input, base ? &*base : nullptr);
    ASSERT_TRUE(url.has_value()) << c.input;
    EXPECT_EQ(url->href(), c.href) << c.input << " against " << c.base;
    EXPECT_TRUE(url->origin().is_opaque()) << c.input;
  }
}

// Compatibility characters such as U+3300 expand to several characters, so the ASCII host
// can be longer than the text it came from.
TEST(UrlHost, IdnaMappingMayGrowTheHost) {
  std::string input = "https://";
  for (int i = 0; i < 100; ++i) input += "\u3300";
  const Url url = must_parse(input + "/");
  EXPECT_TRUE(url.host().starts_with("xn--cck")) << url.host();
  EXPECT_GT(url.host().size(), 400u);
  EXPECT_EQ(must_parse("https://\u3300/").host(), "xn--cckzd0a3n");
}

TEST(UrlComponents, AbsentAndEmptyQueryAndFragmentDiffer) {
  const Url bare = must_parse("https://h/p");
  EXPECT_FALSE(bare.query().has_value());
  EXPECT_FALSE(bare.fragment().has_value());
  const Url empty = must_parse("https://h/p?#");
  EXPECT_EQ(empty.query(), std::optional<std::string_view>(""));
  EXPECT_EQ(empty.fragment(), std::optional<std::string_view>(""));
  EXPECT_EQ(empty.href(), "https://h/p?#");
  EXPECT_FALSE(bare == empty);
}

TEST(UrlComponents, ReportsEachPart) {
  const Url url = must_parse("HTTPS://us%65r:p%40ss@[::FFFF:127.0.0.1]:8443/a/./b/../c?x=1#f");
  EXPECT_EQ(url.scheme(), "https");
  EXPECT_EQ(url.username(), "us%65r");
  EXPECT_EQ(url.password(), "p%40ss");
  EXPECT_EQ(url.host(), "[::ffff:7f00:1]");
  EXPECT_TRUE(url.has_host());
  EXPECT_EQ(url.port(), std::optional<std::uint16_t>(8443));
  EXPECT_EQ(url.pathname(), "/a/c");
  EXPECT_EQ(url.query(), std::optional<std::string_view>("x=1"));
  EXPECT_EQ(url.fragment(), std::optional<std::string_view>("f"));
  EXPECT_TRUE(url.is_special());

  const Url mail = must_parse("mailto:a@b");
  EXPECT_FALSE(mail.has_host());
  EXPECT_TRUE(mail.has_opaque_path());
  EXPECT_EQ(mail.pathname(), "a@b");
  EXPECT_FALSE(mail.is_special());
}

TEST(UrlErrors, KindTellsWhyForTheLog) {
  struct Case {
    std::string input;
    UrlError::Kind kind;
  };
  const Case cases[] = {
      {"/relative", UrlError::Kind::MissingBase},
      {"https://", UrlError::Kind::MissingHost},
      {"https://a b/", UrlError::Kind::InvalidHost},
      {"https://h:99999/", UrlError::Kind::InvalidPort},
  };
  for (const auto& c : cases) {
    const auto url = Url::parse(c.input);
    ASSERT_FALSE(url.has_value()) << c.input;
    EXPECT_EQ(url.error().kind(), c.kind) << c.input;
    EXPECT_EQ(url.error().message(), "invalid URL");
  }
}

TEST(UrlSetQuery, EncodesWhatTheQueryMayNotHoldAndKeepsEscapes) {
  struct Case {
    std::string url;
    std::optional<std::string> query;
    std::string href;
  };
  const Case cases[] = {
      {"https://www.tavrell.de/konto_tracking.htm", "limit=50",
       "https://www.tavrell.de/konto_tracking.htm?limit=50"},
      {"https://h/p?old#f", "page=2&q=%C3%A4&limit=50", "https://h/p?page=2&q=%C3%A4&limit=50#f"},
      {"https://h/p", "a b\"<>#'\u00e4", "https://h/p?a%20b%22%3C%3E%23%27%C3%A4"},
      {"sc://h/p", "a b'", "sc://h/p?a%20b'"},
      {"https://h/p", "%zz%", "https://h/p?%zz%"},
      {"https://h/p", "\t\n", "https://h/p?%09%0A"},
      {"https://h/p", std::string("\xff", 1), "https://h/p?%EF%BF%BD"},
      {"https://h/p", "", "https://h/p?"},
      {"https://h/p?x#f", std::nullopt, "https://h/p#f"},
      {"sc:a ?x", std::nullopt, "sc:a"},
  };
  for (const auto& c : cases) {
    Url url = must_parse(c.url);
    url.set_query(c.query);
    EXPECT_EQ(url.href(), c.href) << c.url;
    EXPECT_EQ(must_parse(url.href()).href(), url.href()) << "not stable: " << url.href();
  }
}

TEST(UrlSetFragment, EncodesAndRemoves) {
  Url url = must_parse("https://h/p?q");
  url.set_fragment("a b`#");
  EXPECT_EQ(url.href(), "https://h/p?q#a%20b%60#");
  url.set_fragment(std::nullopt);
  EXPECT_EQ(url.href(), "https://h/p?q");

  Url opaque = must_parse("sc:a #f");
  opaque.set_fragment(std::nullopt);
  EXPECT_EQ(opaque.href(), "sc:a");
}

// Whatever a page holds must neither crash the parser nor give an href that reads back as
// another URL.
void expect_stable(std::string_view input, const Url& base) {
  const auto url = Url::parse(input, &base);
  if (!url) return;
  const auto again = Url::parse(url->href());
  ASSERT_TRUE(again.has_value()) << "href does not parse again: " << url->href();
  EXPECT_EQ(again->href(), url->href()) << "input: " << input;
}

TEST(UrlRobustness, EveryPrefixOfTrickyInputsGivesAStableHref) {
  const Url base = must_parse(portal_page);
  const std::string inputs[] = {
      "HTTPS://u:p@[1:0::0:2]:0443/a/%2e./b/..\\c?q='x'#f g",
      "http://user@host@0x7f.0.1:80\\x/./%2E%2e/y?#",
      "file://C|/../a\\b?c#d",
      "sc://\u00e4@h%41:1/.//p?x y#z",
      "web+demo:/.//not-a-host/",
      "//\u00fcber.example:8080/\u00e4?\u00f6#\u00df",
  };
  for (const auto& input : inputs) {
    for (std::size_t length = 0; length <= input.size(); ++length) {
      expect_stable(std::string_view(input).substr(0, length), base);
    }
  }
}

TEST(UrlRobustness, EveryByteInEveryPartIsHandled) {
  const Url base = must_parse(portal_page);
  for (int byte = 0; byte < 256; ++byte) {
    const std::string b(1, static_cast<char>(byte));
    for (const std::string& input :
         {b, "https://h" + b + "x/", "https://u" + b + "@h/", "/p" + b + "q?x" + b + "#" + b,
          "sc://h" + b + "/" + b, "a" + b + ":x", "https://[::" + b + "]/"}) {
      expect_stable(input, base);
    }
  }
}

TEST(UrlRobustness, LongHostileInputsFinish) {
  const Url base = must_parse(portal_page);
  const std::string inputs[] = {
      repeat("../", 100000) + "x",
      repeat("%2e%2e/", 100000),
      "https://" + repeat("u@", 100000) + "h/",
      "https://" + repeat("a", 1000000) + "/",
      "https://" + repeat("\u00e4", 100000) + "/",
      "https://h:" + repeat("0", 100000) + "80/",
      "https://" + repeat("0x", 1) + repeat("f", 100000) + "/",
      "https://[" + repeat("1:", 100000) + "]/",
      "/" + repeat("\xff", 100000),
  };
  for (const auto& input : inputs) {
    expect_stable(input, base);
  }
  const auto climbed = Url::parse(inputs[0], &base);
  ASSERT_TRUE(climbed.has_value());
  EXPECT_EQ(climbed->href(), "https://www.tavrell.de/x");
  const auto port = Url::parse(inputs[5], &base);
  ASSERT_TRUE(port.has_value());
  EXPECT_EQ(port->href(), "https://h:80/");
}

}  // namespace
}  // namespace tavrell_downloader::web::url
