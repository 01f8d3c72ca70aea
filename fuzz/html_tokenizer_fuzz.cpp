// Tokenizes the input and checks the token stream against what must hold for any input:
// the stream ends with EndOfFile after at most one token per byte, names are lower case,
// attribute names are unique per tag, U+0000 appears only where the tokenizer keeps it
// (text in the data state and CDATA sections), and valid UTF-8 in gives valid UTF-8 out.
//
// The first byte picks the initial state and whether "<![CDATA[" opens a CDATA section;
// after the start tags that make a tree builder switch to a text state, this does the same.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string_view>

#include "text/utf8.hpp"
#include "web/html/tokenizer.hpp"

using namespace tavrell_downloader::web::html;

namespace {

void require(bool property) {
  if (!property) __builtin_trap();
}

bool is_lower_case(std::string_view name) {
  return std::none_of(name.begin(), name.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

bool has_nul(std::string_view text) { return text.find('\0') != std::string_view::npos; }

constexpr TokenizerState states[] = {TokenizerState::Data,       TokenizerState::Rcdata,
                                     TokenizerState::Rawtext,    TokenizerState::ScriptData,
                                     TokenizerState::Plaintext,  TokenizerState::CdataSection};

// The text state a tree builder switches to after this start tag, if any.
std::optional<TokenizerState> text_state_after(std::string_view tag) {
  if (tag == "title" || tag == "textarea") return TokenizerState::Rcdata;
  if (tag == "style" || tag == "xmp" || tag == "iframe" || tag == "noembed" || tag == "noframes") {
    return TokenizerState::Rawtext;
  }
  if (tag == "script") return TokenizerState::ScriptData;
  if (tag == "plaintext") return TokenizerState::Plaintext;
  return std::nullopt;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
  const bool valid_utf8 = tavrell_downloader::text::is_valid_utf8(input);
  Tokenizer tokenizer(input);
  const TokenizerState initial = states[data[0] % std::size(states)];
  tokenizer.switch_to(initial);
  tokenizer.set_in_foreign_content((data[0] & 0x80) != 0);

  // Text that came from a text state in one piece: the whole input when the initial state
  // has no way out (no start tag names an appropriate end tag), or the text right after a
  // switch, which the matching end tag or the end of the input ends.
  bool in_text_state = initial != TokenizerState::Data && initial != TokenizerState::CdataSection;
  for (std::size_t tokens = 0;; ++tokens) {
    require(tokens <= input.size());
    const Token& token = tokenizer.next();
    if (token.kind == TokenKind::EndOfFile) break;
    if (token.kind == TokenKind::Characters) {
      require(!token.data.empty());
      require(!in_text_state || !has_nul(token.data));
      if (valid_utf8) require(tavrell_downloader::text::is_valid_utf8(token.data));
      continue;
    }
    in_text_state = initial == TokenizerState::Plaintext;
    const std::string_view strings[] = {token.name, token.data, token.public_identifier, token.system_identifier};
    for (const std::string_view text : strings) {
      require(!has_nul(text));
      if (valid_utf8) require(tavrell_downloader::text::is_valid_utf8(text));
    }
    require(is_lower_case(token.name));
    std::set<std::string_view> names;
    for (const auto& attribute : token.attributes) {
      require(is_lower_case(attribute.name) && names.insert(attribute.name).second);
      require(!has_nul(attribute.name) && !has_nul(attribute.value));
      if (valid_utf8) {
        require(tavrell_downloader::text::is_valid_utf8(attribute.name));
        require(tavrell_downloader::text::is_valid_utf8(attribute.value));
      }
    }
    if (token.kind == TokenKind::StartTag) {
      if (const auto state = text_state_after(token.name)) {
        tokenizer.switch_to(*state);
        in_text_state = true;
      }
    }
  }
  require(tokenizer.next().kind == TokenKind::EndOfFile);
  return 0;
}
