#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "web/html/tokenizer.hpp"

namespace tavrell_downloader::web::html {
namespace {

// A token in a short form for comparisons: "<b a=1>", "</b>", "text", "#comment".
std::string describe(const Token& token) {
  switch (token.kind) {
    case TokenKind::StartTag: {
      std::string out = "<" + token.name;
      for (const auto& attribute : token.attributes) out += " " + attribute.name + "=" + attribute.value;
      return out + (token.self_closing ? "/>" : ">");
    }
    case TokenKind::EndTag: return "</" + token.name + ">";
    case TokenKind::Comment: return "#" + token.data;
    case TokenKind::Doctype: return "!" + token.name;
    case TokenKind::Characters: return token.data;
    case TokenKind::EndOfFile: return "EOF";
  }
  return {};
}

// The tokens as the tree builder would see them: after a start tag it may switch the
// tokenizer to a text state or tell it that foreign content began.
struct Switch {
  std::string after_start_tag;
  TokenizerState state = TokenizerState::Data;
  bool foreign = false;
};

std::vector<std::string> tokens(std::string_view input, const std::vector<Switch>& switches = {}) {
  Tokenizer tokenizer(input);
  std::vector<std::string> out;
  TokenKind previous = TokenKind::EndOfFile;
  for (;;) {
    const Token& token = tokenizer.next();
    // Adjacent character tokens are one here, whatever way the tokenizer splits them.
    if (token.kind == TokenKind::Characters && previous == TokenKind::Characters) {
      out.back() += token.data;
      continue;
    }
    previous = token.kind;
    out.push_back(describe(token));
    if (token.kind == TokenKind::EndOfFile) return out;
    for (const auto& s : switches) {
      if (token.kind == TokenKind::StartTag && token.name == s.after_start_tag) {
        tokenizer.switch_to(s.state);
        tokenizer.set_in_foreign_content(s.foreign);
      }
    }
  }
}

using Tokens = std::vector<std::string>;

TEST(HtmlTokenizer, SwitchedByTheTreeBuilderAfterAStartTag) {
  // The tokenizer must stop right after the start tag, and remember it on its own as the
  // tag whose end tag closes the text.
  EXPECT_EQ(tokens("<textarea>a<b>&amp;</textareax></textarea><b>",
                   {{"textarea", TokenizerState::Rcdata}}),
            (Tokens{"<textarea>", "a<b>&</textareax>", "</textarea>", "<b>", "EOF"}));
  EXPECT_EQ(tokens("<script>if (a<b) s='<!--<script>x</script>-->';</script>x",
                   {{"script", TokenizerState::ScriptData}}),
            (Tokens{"<script>", "if (a<b) s='<!--<script>x</script>-->';", "</script>", "x", "EOF"}));
  EXPECT_EQ(tokens("<plaintext></plaintext>&amp;", {{"plaintext", TokenizerState::Plaintext}}),
            (Tokens{"<plaintext>", "</plaintext>&amp;", "EOF"}));
}

TEST(HtmlTokenizer, CdataSectionsOnlyInForeignContent) {
  EXPECT_EQ(tokens("<svg><![CDATA[a<b]]></svg>", {{"svg", TokenizerState::Data, true}}),
            (Tokens{"<svg>", "a<b", "</svg>", "EOF"}));
  EXPECT_EQ(tokens("<div><![CDATA[a<b]]></div>"), (Tokens{"<div>", "#[CDATA[a<b]]", "</div>", "EOF"}));
}

TEST(HtmlTokenizer, FirstOfDuplicateAttributesWinsInTagsWithManyAttributes) {
  std::string tag = "<x";
  Tokens expected_names;
  for (int i = 0; i < 40; ++i) {
    tag += " a" + std::to_string(i) + "=" + std::to_string(i);
    if (i == 20) tag += " A3=late a20=late";
    if (i == 35) tag += " a34=late A39=early";
  }
  tag += ">";
  Tokenizer tokenizer(tag);
  const Token& token = tokenizer.next();
  ASSERT_EQ(token.kind, TokenKind::StartTag);
  ASSERT_EQ(token.attributes.size(), 40u);
  for (const auto& attribute : token.attributes) {
    const std::string expected = attribute.name == "a39" ? "early" : attribute.name.substr(1);
    EXPECT_EQ(attribute.value, expected) << attribute.name;
  }
  EXPECT_EQ(token.attributes.back().name, "a38");
}

TEST(HtmlTokenizer, BytesThatAreNotUtf8PassThrough) {
  EXPECT_EQ(tokens("\xFF<a title='\x80\xC3'>\xE2\x82"), (Tokens{"\xFF", "<a title=\x80\xC3>", "\xE2\x82", "EOF"}));
  EXPECT_EQ(tokens("&#\xC3"), (Tokens{"&#\xC3", "EOF"}));
}

TEST(HtmlTokenizer, EndOfFileRepeatsAfterTheEnd) {
  Tokenizer tokenizer("<!-- open");
  EXPECT_EQ(describe(tokenizer.next()), "# open");
  EXPECT_EQ(tokenizer.next().kind, TokenKind::EndOfFile);
  EXPECT_EQ(tokenizer.next().kind, TokenKind::EndOfFile);
}

}  // namespace
}  // namespace tavrell_downloader::web::html
