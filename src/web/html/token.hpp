#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tavrell_downloader::web::html {

struct TokenAttribute {
  std::string name;  // lower case
  std::string value;
};

enum class TokenKind : std::uint8_t { Doctype, StartTag, EndTag, Comment, Characters, EndOfFile };

// One token as the tree builder consumes it. The tokenizer reuses one Token for the whole
// page, so its strings keep their capacity and a page costs no allocation per token.
struct Token {
  TokenKind kind = TokenKind::EndOfFile;
  std::string name;                        // tags: lower-case tag name; DOCTYPE: its name
  std::string data;                        // Characters: a run of text; Comment: the comment
  std::vector<TokenAttribute> attributes;  // start tags; the first of duplicate names wins
  bool self_closing = false;               // start tags

  // DOCTYPE only. A missing name or identifier is not the same as an empty one.
  bool has_name = false;
  bool has_public_identifier = false;
  bool has_system_identifier = false;
  std::string public_identifier;
  std::string system_identifier;
  bool force_quirks = false;
};

}  // namespace tavrell_downloader::web::html
