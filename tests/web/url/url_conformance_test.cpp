// Runs every case of the WHATWG URL test data (web-platform-tests urltestdata.json) through
// Url::parse: the expected failures, and for the rest the href, origin and every component.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "web/url/form_urlencoded.hpp"
#include "web/url/url.hpp"

namespace tavrell_downloader::web::url {
namespace {

const std::filesystem::path test_data_path =
    std::filesystem::path(TAVRELL_SHARED_DIR) / "conformance" / "urltestdata.json";

std::optional<unsigned> escaped_code_unit(std::string_view text, std::size_t at) {
  if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u') return std::nullopt;
  unsigned value = 0;
  for (std::size_t i = at + 2; i < at + 6; ++i) {
    const char c = text[i];
    const int digit = c >= '0' && c <= '9'   ? c - '0'
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                             : -1;
    if (digit < 0) return std::nullopt;
    value = value * 16 + static_cast<unsigned>(digit);
  }
  return value;
}

bool is_high_surrogate(std::optional<unsigned> unit) {
  return unit && *unit >= 0xD800 && *unit <= 0xDBFF;
}
bool is_low_surrogate(std::optional<unsigned> unit) {
  return unit && *unit >= 0xDC00 && *unit <= 0xDFFF;
}

// The test data holds JavaScript strings with lone surrogates, which a browser turns into
// U+FFFD before the URL parser sees them. nlohmann::json refuses them, so that conversion
// is done on the escapes first.
std::string with_lone_surrogates_replaced(std::string_view json) {
  std::string out;
  out.reserve(json.size());
  for (std::size_t i = 0; i < json.size();) {
    if (json[i] != '\\' || i + 1 >= json.size()) {
      out += json[i++];
      continue;
    }
    const auto unit = escaped_code_unit(json, i);
    if (is_high_surrogate(unit) && is_low_surrogate(escaped_code_unit(json, i + 6))) {
      out.append(json.substr(i, 12));
      i += 12;
    } else if (is_high_surrogate(unit) || is_low_surrogate(unit)) {
      out += "\\uFFFD";
      i += 6;
    } else {
      out.append(json.substr(i, 2));
      i += 2;
    }
  }
  return out;
}

std::optional<nlohmann::json> load_cases() {
  std::ifstream file(test_data_path, std::ios::binary);
  if (!file) return std::nullopt;
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  return nlohmann::json::parse(with_lone_surrogates_replaced(text), nullptr,
                               /*allow_exceptions=*/false);
}

std::string describe(const nlohmann::json& test) {
  std::string text = "input " + test["input"].dump();
  text += test["base"].is_null() ? " without base" : " against base " + test["base"].dump();
  return text;
}

// The components as the URL API's getters show them.
struct Components {
  std::string href, origin, protocol, username, password, host, hostname, port, pathname, search,
      hash;
};

std::string prefixed_unless_empty(char prefix, std::optional<std::string_view> text) {
  return text && !text->empty() ? prefix + std::string(*text) : std::string();
}

Components components_of(const Url& url) {
  const std::string port = url.port() ? std::to_string(*url.port()) : "";
  return {
      .href = url.href(),
      .origin = url.origin().serialize(),
      .protocol = std::string(url.scheme()) + ":",
      .username = std::string(url.username()),
      .password = std::string(url.password()),
      .host = std::string(url.host()) + (port.empty() ? "" : ":" + port),
      .hostname = std::string(url.host()),
      .port = port,
      .pathname = std::string(url.pathname()),
      .search = prefixed_unless_empty('?', url.query()),
      .hash = prefixed_unless_empty('#', url.fragment()),
  };
}

void expect_component(const nlohmann::json& test, const char* key, const std::string& actual,
                      std::vector<std::string>& mismatches) {
  if (!test.contains(key)) return;
  const auto expected = test[key].get<std::string>();
  if (expected != actual) {
    mismatches.push_back(
        std::string(key) + ": expected " + nlohmann::json(expected).dump() + ", got " +
        nlohmann::json(actual).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  }
}

std::vector<std::string> mismatches_for(const nlohmann::json& test, const Url& url) {
  const Components actual = components_of(url);
  std::vector<std::string> mismatches;
  expect_component(test, "href", actual.href, mismatches);
  expect_component(test, "origin", actual.origin, mismatches);
  expect_component(test, "protocol", actual.protocol, mismatches);
  expect_component(test, "username", actual.username, mismatches);
  expect_component(test, "password", actual.password, mismatches);
  expect_component(test, "host", actual.host, mismatches);
  expect_component(test, "hostname", actual.hostname, mismatches);
  expect_component(test, "port", actual.port, mismatches);
  expect_component(test, "pathname", actual.pathname, mismatches);
  expect_component(test, "search", actual.search, mismatches);
  expect_component(test, "hash", actual.hash, mismatches);
  if (test.contains("searchParams")) {
    const std::string query(url.query().value_or(""));
    expect_component(test, "searchParams", serialize_form_urlencoded(parse_form_urlencoded(query)),
                     mismatches);
  }
  return mismatches;
}

// Returns the problems of one case; empty when it passes.
std::vector<std::string> run_case(const nlohmann::json& test) {
  std::optional<Url> base;
  if (!test["base"].is_null()) {
    auto parsed_base = Url::parse(test["base"].get<std::string>());
    if (!parsed_base) {
      if (test.value("failure", false)) return {};
      return {"base failed to parse"};
    }
    base = std::move(*parsed_base);
  }
  const auto url = Url::parse(test["input"].get<std::string>(), base ? &*base : nullptr);
  if (test.value("failure", false)) {
    if (url) return {"expected failure, got " + url->href()};
    return {};
  }
  if (!url)
    return {"expected success, parse failed (" + std::string(url.error().kind_name()) + ")"};
  return mismatches_for(test, *url);
}

TEST(UrlConformance, EveryCaseOfTheWhatwgTestData) {
  const auto cases = load_cases();
  if (!cases)
    GTEST_SKIP() << "URL test data not found at " << test_data_path
                 << "; skipping the conformance run";
  ASSERT_TRUE(cases->is_array()) << test_data_path << " is not a JSON array";

  int run = 0;
  for (const auto& test : *cases) {
    if (!test.is_object()) continue;  // comment strings between the cases
    ++run;
    for (const auto& problem : run_case(test)) {
      ADD_FAILURE() << describe(test) << ": " << problem;
    }
  }
  EXPECT_GT(run, 0) << "no test objects in " << test_data_path;
}

}  // namespace
}  // namespace tavrell_downloader::web::url
