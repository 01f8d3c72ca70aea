#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "web/html/token.hpp"

namespace tavrell_downloader::web::html {

// The states a tokenizer can be switched into from outside: by the tree builder after
// <title>, <textarea>, <style>, <script>, <plaintext> and friends, and by tests that start
// in a given state.
enum class TokenizerState : std::uint8_t { Data, Rcdata, Rawtext, ScriptData, Plaintext, CdataSection };

// The HTML Standard's tokenizer over text already decoded to UTF-8. CR and CR LF become LF
// before tokenization. Parse errors are not reported: the program only needs the tokens.
class Tokenizer {
 public:
  explicit Tokenizer(std::string_view utf8);

  // The next token; valid until the following call. After the end of the input every call
  // returns an EndOfFile token. Adjacent character data may come as one Characters token
  // or several.
  const Token& next();

  void switch_to(TokenizerState state);

  // The tag name that makes an end tag "appropriate" in RCDATA, RAWTEXT and script data.
  void set_last_start_tag(std::string_view name);

  // Whether the adjusted current node is outside the HTML namespace: only then does
  // "<![CDATA[" open a CDATA section instead of a bogus comment.
  void set_in_foreign_content(bool in_foreign_content);

 private:
  // Owned by the implementation.
};

}  // namespace tavrell_downloader::web::html
