#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>

#include "text/utf8.hpp"
#include "web/html/tokenizer.hpp"

namespace tavrell_downloader::web::html {
namespace {

using nlohmann::json;

// html5lib's tokenizer tests, kept beside the repository: every case, in every initial state
// it names, must produce exactly the tokens listed (parse errors are not compared).
const std::filesystem::path tokenizer_tests =
    std::filesystem::path(TAVRELL_SHARED_DIR) / "conformance" / "html5lib-tests" / "tokenizer";

std::optional<TokenizerState> initial_state(std::string_view name) {
  if (name == "Data state") return TokenizerState::Data;
  if (name == "PLAINTEXT state") return TokenizerState::Plaintext;
  if (name == "RCDATA state") return TokenizerState::Rcdata;
  if (name == "RAWTEXT state") return TokenizerState::Rawtext;
  if (name == "Script data state") return TokenizerState::ScriptData;
  if (name == "CDATA section state") return TokenizerState::CdataSection;
  return std::nullopt;
}

std::optional<std::uint32_t> hex_quad(std::string_view text, std::size_t at) {
  if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u') return std::nullopt;
  std::uint32_t value = 0;
  for (const char c : text.substr(at + 2, 4)) {
    const int digit = std::isxdigit(static_cast<unsigned char>(c)) == 0 ? -1
                      : std::isdigit(static_cast<unsigned char>(c)) != 0 ? c - '0'
                                                                          : (c | 0x20) - 'a' + 10;
    if (digit < 0) return std::nullopt;
    value = value * 16 + static_cast<std::uint32_t>(digit);
  }
  return value;
}

// The "doubleEscaped" cases spell characters JSON cannot carry as \uXXXX. A surrogate pair
// is one character, as in the UTF-16 the tests were written for. A lone surrogate has no
// UTF-8 form; it becomes its three-byte generalized UTF-8 sequence (as WTF-8 writes it),
// which the tokenizer, treating bytes it does not know as ordinary text, passes through as
// it would pass the surrogate itself. Input and expected output are unescaped the same way.
std::string unescape(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto unit = hex_quad(text, i);
    if (!unit) {
      out.push_back(text[i++]);
      continue;
    }
    i += 6;
    std::uint32_t code = *unit;
    if (code >= 0xD800 && code <= 0xDBFF) {
      if (const auto low = hex_quad(text, i); low && *low >= 0xDC00 && *low <= 0xDFFF) {
        code = 0x10000 + ((code - 0xD800) << 10) + (*low - 0xDC00);
        i += 6;
      }
    }
    text::append_utf8(out, code);
  }
  return out;
}

json unescape_strings(const json& value) {
  if (value.is_string()) return unescape(value.get<std::string>());
  if (value.is_array() || value.is_object()) {
    json out = value;
    for (auto& item : out) item = unescape_strings(item);
    return out;
  }
  return value;
}

json optional_string(bool present, const std::string& text) { return present ? json(text) : json(nullptr); }

// Our tokens in the tests' notation. `binary` strings keep bytes that are not UTF-8 (the
// lone surrogates above) out of nlohmann's UTF-8 checks when a mismatch is printed.
json tokens_of(const std::string& input, TokenizerState state, const json& last_start_tag) {
  Tokenizer tokenizer(input);
  tokenizer.switch_to(state);
  if (last_start_tag.is_string()) tokenizer.set_last_start_tag(last_start_tag.get<std::string>());
  json tokens = json::array();
  for (;;) {
    const Token& token = tokenizer.next();
    switch (token.kind) {
      case TokenKind::EndOfFile: return tokens;
      case TokenKind::Characters:
        // Adjacent character tokens are one in the tests.
        if (!tokens.empty() && tokens.back()[0] == "Character") {
          tokens.back()[1] = tokens.back()[1].get<std::string>() + token.data;
        } else {
          tokens.push_back(json::array({"Character", token.data}));
        }
        break;
      case TokenKind::Comment: tokens.push_back(json::array({"Comment", token.data})); break;
      case TokenKind::EndTag: tokens.push_back(json::array({"EndTag", token.name})); break;
      case TokenKind::StartTag: {
        json attributes = json::object();
        for (const auto& attribute : token.attributes) attributes[attribute.name] = attribute.value;
        json tag = json::array({"StartTag", token.name, attributes});
        if (token.self_closing) tag.push_back(true);
        tokens.push_back(tag);
        break;
      }
      case TokenKind::Doctype:
        tokens.push_back(json::array({"DOCTYPE", optional_string(token.has_name, token.name),
                                      optional_string(token.has_public_identifier, token.public_identifier),
                                      optional_string(token.has_system_identifier, token.system_identifier),
                                      !token.force_quirks}));
        break;
    }
  }
}

std::string printable(const json& value) { return value.dump(-1, ' ', true, json::error_handler_t::replace); }

class TokenizerConformance : public testing::TestWithParam<std::string> {};

TEST_P(TokenizerConformance, EveryCaseProducesItsTokens) {
  const auto file = tokenizer_tests / (GetParam() + ".test");
  std::ifstream in(file);
  if (!in) GTEST_SKIP() << "The html5lib tokenizer tests (" << file << ") are not available.";
  const json cases = json::parse(in).at("tests");

  std::size_t runs = 0;
  std::size_t passed = 0;
  for (const json& test : cases) {
    const bool double_escaped = test.value("doubleEscaped", false);
    const std::string input =
        double_escaped ? unescape(test.at("input").get<std::string>()) : test.at("input").get<std::string>();
    const json expected = double_escaped ? unescape_strings(test.at("output")) : test.at("output");
    const json states = test.value("initialStates", json::array({"Data state"}));
    for (const json& state_name : states) {
      const auto state = initial_state(state_name.get<std::string>());
      ASSERT_TRUE(state.has_value()) << "unknown initial state " << state_name;
      ++runs;
      const json actual = tokens_of(input, *state, test.value("lastStartTag", json()));
      if (actual == expected) {
        ++passed;
      } else {
        ADD_FAILURE() << test.at("description").get<std::string>() << " [" << state_name.get<std::string>()
                      << "]\n  input:    " << printable(test.at("input")) << "\n  expected: " << printable(expected)
                      << "\n  actual:   " << printable(actual);
      }
    }
  }
  RecordProperty("runs", static_cast<int>(runs));
  RecordProperty("passed", static_cast<int>(passed));
  std::cout << GetParam() << ".test: " << passed << " of " << runs << " runs pass\n";
}

// Every file of html5lib-tests/tokenizer with a "tests" list. xmlViolation.test is left
// out: its cases are for a tokenizer that coerces its output to XML, which HTML's is not.
INSTANTIATE_TEST_SUITE_P(Html5lib, TokenizerConformance,
                         testing::Values("contentModelFlags", "domjs", "entities", "escapeFlag", "namedEntities",
                                         "numericEntities", "pendingSpecChanges", "test1", "test2", "test3", "test4",
                                         "unicodeChars", "unicodeCharsProblematic"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace tavrell_downloader::web::html
