#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "web/html/token.hpp"

namespace tavrell_downloader::web::html {

// The states a tokenizer can be switched into from outside: by the tree builder after
// <title>, <textarea>, <style>, <script>, <plaintext> and friends, and by tests that start
// in a given state.
enum class TokenizerState : std::uint8_t { Data, Rcdata, Rawtext, ScriptData, Plaintext, CdataSection };

// The HTML Standard's tokenizer over text already decoded to UTF-8. CR and CR LF become LF
// before tokenization. Parse errors are not reported: the program only needs the tokens.
// Bytes that are not valid UTF-8 pass through as they are. The text must outlive the
// tokenizer: a page without CR is read in place instead of copied.
class Tokenizer {
 public:
  explicit Tokenizer(std::string_view utf8);
  Tokenizer(const Tokenizer&) = delete;  // `input_` may point into `normalized_`
  Tokenizer& operator=(const Tokenizer&) = delete;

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
  // Every state of the HTML Standard's tokenizer, by the standard's names.
  enum class State : std::uint8_t {
    Data, Rcdata, Rawtext, ScriptData, Plaintext, TagOpen, EndTagOpen, TagName,
    RcdataLessThanSign, RcdataEndTagOpen, RcdataEndTagName,
    RawtextLessThanSign, RawtextEndTagOpen, RawtextEndTagName,
    ScriptDataLessThanSign, ScriptDataEndTagOpen, ScriptDataEndTagName,
    ScriptDataEscapeStart, ScriptDataEscapeStartDash, ScriptDataEscaped, ScriptDataEscapedDash,
    ScriptDataEscapedDashDash, ScriptDataEscapedLessThanSign, ScriptDataEscapedEndTagOpen,
    ScriptDataEscapedEndTagName, ScriptDataDoubleEscapeStart, ScriptDataDoubleEscaped,
    ScriptDataDoubleEscapedDash, ScriptDataDoubleEscapedDashDash,
    ScriptDataDoubleEscapedLessThanSign, ScriptDataDoubleEscapeEnd,
    BeforeAttributeName, AttributeName, AfterAttributeName, BeforeAttributeValue,
    AttributeValueDoubleQuoted, AttributeValueSingleQuoted, AttributeValueUnquoted,
    AfterAttributeValueQuoted, SelfClosingStartTag, BogusComment, MarkupDeclarationOpen,
    CommentStart, CommentStartDash, Comment, CommentLessThanSign, CommentLessThanSignBang,
    CommentLessThanSignBangDash, CommentLessThanSignBangDashDash, CommentEndDash, CommentEnd,
    CommentEndBang, Doctype, BeforeDoctypeName, DoctypeName, AfterDoctypeName,
    AfterDoctypePublicKeyword, BeforeDoctypePublicIdentifier,
    DoctypePublicIdentifierDoubleQuoted, DoctypePublicIdentifierSingleQuoted,
    AfterDoctypePublicIdentifier, BetweenDoctypePublicAndSystemIdentifiers,
    AfterDoctypeSystemKeyword, BeforeDoctypeSystemIdentifier,
    DoctypeSystemIdentifierDoubleQuoted, DoctypeSystemIdentifierSingleQuoted,
    AfterDoctypeSystemIdentifier, BogusDoctype, CdataSection, CdataSectionBracket,
    CdataSectionEnd, CharacterReference, NamedCharacterReference, AmbiguousAmpersand,
    NumericCharacterReference, HexadecimalCharacterReferenceStart,
    DecimalCharacterReferenceStart, HexadecimalCharacterReference, DecimalCharacterReference,
    NumericCharacterReferenceEnd,
  };

  // One handler per state, or per family of states that differ only in where they lead: each
  // consumes at least one character or switches state.
  void run_state();
  void data_state();
  void text_run_state(State text_state, std::uint16_t markup, State less_than_sign_state);
  void tag_open_state();
  void end_tag_open_state();
  void tag_name_state();
  void text_less_than_sign_state(State text_state);
  void text_end_tag_open_state(State text_state);
  void text_end_tag_name_state(State text_state);
  void script_data_less_than_sign_state();
  void script_data_escape_start_state();
  void script_data_escape_start_dash_state();
  void script_data_escaped_state(bool double_escaped);
  void script_data_escaped_dash_state(bool double_escaped);
  void script_data_escaped_dash_dash_state(bool double_escaped);
  void escaped_script_character(bool double_escaped, int c);
  void script_data_escaped_less_than_sign_state();
  void script_data_double_escape_state(bool double_escaped);
  void script_data_double_escaped_less_than_sign_state();
  void before_attribute_name_state();
  void attribute_name_state();
  void after_attribute_name_state();
  void before_attribute_value_state();
  void attribute_value_quoted_state(char quote);
  void attribute_value_unquoted_state();
  void after_attribute_value_quoted_state();
  void self_closing_start_tag_state();
  void bogus_comment_state();
  void markup_declaration_open_state();
  void comment_start_state();
  void comment_start_dash_state();
  void comment_state();
  void comment_less_than_sign_state();
  void comment_less_than_sign_bang_state();
  void comment_less_than_sign_bang_dash_state();
  void comment_less_than_sign_bang_dash_dash_state();
  void comment_end_dash_state();
  void comment_end_state();
  void comment_end_bang_state();
  void doctype_state();
  void before_doctype_name_state();
  void doctype_name_state();
  void after_doctype_name_state();
  void after_doctype_keyword_state(bool is_public);
  void before_doctype_identifier_state(bool is_public);
  void doctype_identifier_state(bool is_public, char quote);
  void after_doctype_public_identifier_state();
  void between_doctype_public_and_system_identifiers_state();
  void after_doctype_system_identifier_state();
  void bogus_doctype_state();
  void cdata_section_state();
  void cdata_section_bracket_state();
  void cdata_section_end_state();
  void character_reference_state();
  void named_character_reference_state();
  void ambiguous_ampersand_state();
  void numeric_character_reference_state();
  void hexadecimal_character_reference_start_state();
  void decimal_character_reference_start_state();
  void hexadecimal_character_reference_state();
  void decimal_character_reference_state();
  void numeric_character_reference_end_state();

  static State end_tag_open_state_for(State text_state);
  static State end_tag_name_state_for(State text_state);
  static State doctype_identifier_state_for(bool is_public, int quote);

  int consume();
  void reconsume_in(State state);
  std::string_view consume_run(std::uint16_t stop_classes);
  bool next_characters_are(std::string_view text, bool ignore_case) const;

  void start_tag(TokenKind kind);
  void start_comment(std::string_view data);
  void start_doctype();
  void start_attribute();
  void finish_attribute();
  bool is_duplicate_attribute_name(std::size_t index);
  bool appropriate_end_tag() const;
  bool in_attribute_value() const;
  void append_to_attribute_value(std::string_view text);
  void flush_character_reference();

  void emit_characters(std::string_view text) { text_.data.append(text); }
  void emit_character(char c) { text_.data.push_back(c); }
  void emit_text_character(int c);
  void emit_token();
  void emit_token_in_data_state();
  void emit_token_then_end_of_file();
  void emit_end_of_file();

  std::string normalized_;  // the text with CR and CR LF turned into LF, if it has any CR
  std::string_view input_;  // the text the states read: the caller's, or `normalized_`
  std::size_t position_ = 0;
  State state_ = State::Data;
  State return_state_ = State::Data;  // where a character reference goes back to

  Token token_;  // the tag, comment, DOCTYPE or end of file being built or handed out
  Token text_;   // the characters that come before token_
  bool token_follows_text_ = false;
  bool token_ready_ = false;
  bool finished_ = false;

  bool attribute_open_ = false;
  std::vector<TokenAttribute> spare_attributes_;
  std::unordered_set<std::string> attribute_names_;  // only for tags with many attributes
  std::string temporary_buffer_;
  std::string last_start_tag_;
  std::uint32_t character_reference_code_ = 0;
  bool in_foreign_content_ = false;
};

}  // namespace tavrell_downloader::web::html
