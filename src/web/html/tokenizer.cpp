#include "web/html/tokenizer.hpp"

#include <algorithm>

#include "web/html/tokenizer_characters.hpp"

namespace tavrell_downloader::web::html {

using namespace tokenizer_characters;

namespace {

void append_lower_case(std::string& to, std::string_view from) {
  const std::size_t start = to.size();
  to.append(from);
  std::transform(to.begin() + static_cast<std::ptrdiff_t>(start), to.end(), to.begin() + static_cast<std::ptrdiff_t>(start),
                 [](char c) { return to_lower(static_cast<unsigned char>(c)); });
}

bool equals_ignoring_ascii_case(std::string_view text, std::string_view lower_case) {
  return std::equal(text.begin(), text.end(), lower_case.begin(), lower_case.end(),
                    [](char a, char b) { return to_lower(static_cast<unsigned char>(a)) == b; });
}

}  // namespace

Tokenizer::Tokenizer(std::string_view utf8) : input_(utf8) {
  text_.kind = TokenKind::Characters;
  std::size_t cr = utf8.find('\r');
  if (cr == std::string_view::npos) return;
  normalized_.reserve(utf8.size());
  std::size_t start = 0;
  for (; cr != std::string_view::npos; cr = utf8.find('\r', start)) {
    normalized_.append(utf8.substr(start, cr - start));
    normalized_.push_back('\n');
    start = cr + 1;
    if (start < utf8.size() && utf8[start] == '\n') ++start;
  }
  normalized_.append(utf8.substr(start));
  input_ = normalized_;
}

const Token& Tokenizer::next() {
  if (token_follows_text_) {
    token_follows_text_ = false;
    return token_;
  }
  text_.data.clear();
  if (finished_) return token_;
  token_ready_ = false;
  while (!token_ready_) run_state();
  finished_ = token_.kind == TokenKind::EndOfFile;
  if (!text_.data.empty()) {
    token_follows_text_ = true;
    return text_;
  }
  return token_;
}

void Tokenizer::switch_to(TokenizerState state) {
  switch (state) {
    case TokenizerState::Data: state_ = State::Data; return;
    case TokenizerState::Rcdata: state_ = State::Rcdata; return;
    case TokenizerState::Rawtext: state_ = State::Rawtext; return;
    case TokenizerState::ScriptData: state_ = State::ScriptData; return;
    case TokenizerState::Plaintext: state_ = State::Plaintext; return;
    case TokenizerState::CdataSection: state_ = State::CdataSection; return;
  }
}

void Tokenizer::set_last_start_tag(std::string_view name) { last_start_tag_ = name; }

void Tokenizer::set_in_foreign_content(bool in_foreign_content) { in_foreign_content_ = in_foreign_content; }

// ---------------------------------------------------------------------------------------
// Input

int Tokenizer::consume() {
  // Past the end, the position still moves, so that reconsuming the end of the input works
  // like reconsuming any character.
  if (position_ < input_.size()) return static_cast<unsigned char>(input_[position_++]);
  ++position_;
  return end_of_input;
}

void Tokenizer::reconsume_in(State state) {
  --position_;
  state_ = state;
}

std::string_view Tokenizer::consume_run(std::uint16_t stop_classes) {
  if (position_ >= input_.size()) return {};
  const std::size_t start = position_;
  const auto* bytes = reinterpret_cast<const unsigned char*>(input_.data());
  std::size_t end = start;
  while (end < input_.size() && (character_classes[bytes[end]] & stop_classes) == 0) ++end;
  position_ = end;
  return input_.substr(start, end - start);
}

bool Tokenizer::next_characters_are(std::string_view text, bool ignore_case) const {
  if (position_ >= input_.size()) return false;
  const std::string_view ahead = input_.substr(position_, text.size());
  return ignore_case ? equals_ignoring_ascii_case(ahead, text) : ahead == text;
}

// ---------------------------------------------------------------------------------------
// Tokens

void Tokenizer::start_tag(TokenKind kind) {
  token_.kind = kind;
  token_.name.clear();
  // The last tag's attributes keep their strings' capacity for the next ones.
  while (!token_.attributes.empty()) {
    spare_attributes_.push_back(std::move(token_.attributes.back()));
    token_.attributes.pop_back();
  }
  token_.self_closing = false;
  attribute_open_ = false;
  if (!attribute_names_.empty()) attribute_names_.clear();
}

void Tokenizer::start_comment(std::string_view data) {
  token_.kind = TokenKind::Comment;
  token_.data.assign(data);
}

void Tokenizer::start_doctype() {
  token_.kind = TokenKind::Doctype;
  token_.name.clear();
  token_.has_name = false;
  token_.has_public_identifier = false;
  token_.has_system_identifier = false;
  token_.public_identifier.clear();
  token_.system_identifier.clear();
  token_.force_quirks = false;
}

void Tokenizer::start_attribute() {
  finish_attribute();
  if (spare_attributes_.empty()) {
    token_.attributes.emplace_back();
  } else {
    TokenAttribute& attribute = token_.attributes.emplace_back(std::move(spare_attributes_.back()));
    spare_attributes_.pop_back();
    attribute.name.clear();
    attribute.value.clear();
  }
  attribute_open_ = true;
}

// The name of an attribute is final once the tokenizer has left the attribute name state;
// checking it when the next attribute starts or the tag ends comes to the same.
void Tokenizer::finish_attribute() {
  if (!attribute_open_) return;
  attribute_open_ = false;
  if (is_duplicate_attribute_name(token_.attributes.size() - 1)) {
    spare_attributes_.push_back(std::move(token_.attributes.back()));
    token_.attributes.pop_back();
  }
}

bool Tokenizer::is_duplicate_attribute_name(std::size_t index) {
  // A tag has a handful of attributes, which a linear search compares fastest; a tag with
  // thousands of them must not cost a comparison of each with each.
  constexpr std::size_t linear_search_limit = 16;
  const std::string& name = token_.attributes[index].name;
  if (index < linear_search_limit) {
    return std::any_of(token_.attributes.begin(), token_.attributes.begin() + static_cast<std::ptrdiff_t>(index),
                       [&](const TokenAttribute& earlier) { return earlier.name == name; });
  }
  if (attribute_names_.empty()) {
    for (std::size_t i = 0; i < index; ++i) attribute_names_.insert(token_.attributes[i].name);
  }
  return !attribute_names_.insert(name).second;
}

bool Tokenizer::appropriate_end_tag() const { return !last_start_tag_.empty() && token_.name == last_start_tag_; }

bool Tokenizer::in_attribute_value() const {
  return return_state_ == State::AttributeValueDoubleQuoted || return_state_ == State::AttributeValueSingleQuoted ||
         return_state_ == State::AttributeValueUnquoted;
}

void Tokenizer::append_to_attribute_value(std::string_view text) { token_.attributes.back().value.append(text); }

void Tokenizer::flush_character_reference() {
  if (in_attribute_value()) {
    append_to_attribute_value(temporary_buffer_);
  } else {
    emit_characters(temporary_buffer_);
  }
}

void Tokenizer::emit_token() {
  if (token_.kind == TokenKind::StartTag || token_.kind == TokenKind::EndTag) finish_attribute();
  if (token_.kind == TokenKind::StartTag) last_start_tag_ = token_.name;
  token_ready_ = true;
}

// The token ends with a '>' and ordinary text follows.
void Tokenizer::emit_token_in_data_state() {
  state_ = State::Data;
  emit_token();
}

// The end of the input right after a token: hand out the token now and let the data state
// find the end of the input again on the next call.
void Tokenizer::emit_token_then_end_of_file() {
  emit_token();
  reconsume_in(State::Data);
}

void Tokenizer::emit_end_of_file() {
  token_.kind = TokenKind::EndOfFile;
  token_ready_ = true;
}

// ---------------------------------------------------------------------------------------
// The state machine

void Tokenizer::run_state() {
  switch (state_) {
    case State::Data: return data_state();
    case State::Rcdata: return text_run_state(State::Rcdata, LessThan | Ampersand, State::RcdataLessThanSign);
    case State::Rawtext: return text_run_state(State::Rawtext, LessThan, State::RawtextLessThanSign);
    case State::ScriptData: return text_run_state(State::ScriptData, LessThan, State::ScriptDataLessThanSign);
    case State::Plaintext: return text_run_state(State::Plaintext, 0, State::Plaintext);
    case State::TagOpen: return tag_open_state();
    case State::EndTagOpen: return end_tag_open_state();
    case State::TagName: return tag_name_state();
    case State::RcdataLessThanSign: return text_less_than_sign_state(State::Rcdata);
    case State::RcdataEndTagOpen: return text_end_tag_open_state(State::Rcdata);
    case State::RcdataEndTagName: return text_end_tag_name_state(State::Rcdata);
    case State::RawtextLessThanSign: return text_less_than_sign_state(State::Rawtext);
    case State::RawtextEndTagOpen: return text_end_tag_open_state(State::Rawtext);
    case State::RawtextEndTagName: return text_end_tag_name_state(State::Rawtext);
    case State::ScriptDataLessThanSign: return script_data_less_than_sign_state();
    case State::ScriptDataEndTagOpen: return text_end_tag_open_state(State::ScriptData);
    case State::ScriptDataEndTagName: return text_end_tag_name_state(State::ScriptData);
    case State::ScriptDataEscapeStart: return script_data_escape_start_state();
    case State::ScriptDataEscapeStartDash: return script_data_escape_start_dash_state();
    case State::ScriptDataEscaped: return script_data_escaped_state(false);
    case State::ScriptDataEscapedDash: return script_data_escaped_dash_state(false);
    case State::ScriptDataEscapedDashDash: return script_data_escaped_dash_dash_state(false);
    case State::ScriptDataEscapedLessThanSign: return script_data_escaped_less_than_sign_state();
    case State::ScriptDataEscapedEndTagOpen: return text_end_tag_open_state(State::ScriptDataEscaped);
    case State::ScriptDataEscapedEndTagName: return text_end_tag_name_state(State::ScriptDataEscaped);
    case State::ScriptDataDoubleEscapeStart: return script_data_double_escape_state(false);
    case State::ScriptDataDoubleEscaped: return script_data_escaped_state(true);
    case State::ScriptDataDoubleEscapedDash: return script_data_escaped_dash_state(true);
    case State::ScriptDataDoubleEscapedDashDash: return script_data_escaped_dash_dash_state(true);
    case State::ScriptDataDoubleEscapedLessThanSign: return script_data_double_escaped_less_than_sign_state();
    case State::ScriptDataDoubleEscapeEnd: return script_data_double_escape_state(true);
    case State::BeforeAttributeName: return before_attribute_name_state();
    case State::AttributeName: return attribute_name_state();
    case State::AfterAttributeName: return after_attribute_name_state();
    case State::BeforeAttributeValue: return before_attribute_value_state();
    case State::AttributeValueDoubleQuoted: return attribute_value_quoted_state('"');
    case State::AttributeValueSingleQuoted: return attribute_value_quoted_state('\'');
    case State::AttributeValueUnquoted: return attribute_value_unquoted_state();
    case State::AfterAttributeValueQuoted: return after_attribute_value_quoted_state();
    case State::SelfClosingStartTag: return self_closing_start_tag_state();
    case State::BogusComment: return bogus_comment_state();
    case State::MarkupDeclarationOpen: return markup_declaration_open_state();
    case State::CommentStart: return comment_start_state();
    case State::CommentStartDash: return comment_start_dash_state();
    case State::Comment: return comment_state();
    case State::CommentLessThanSign: return comment_less_than_sign_state();
    case State::CommentLessThanSignBang: return comment_less_than_sign_bang_state();
    case State::CommentLessThanSignBangDash: return comment_less_than_sign_bang_dash_state();
    case State::CommentLessThanSignBangDashDash: return comment_less_than_sign_bang_dash_dash_state();
    case State::CommentEndDash: return comment_end_dash_state();
    case State::CommentEnd: return comment_end_state();
    case State::CommentEndBang: return comment_end_bang_state();
    case State::Doctype: return doctype_state();
    case State::BeforeDoctypeName: return before_doctype_name_state();
    case State::DoctypeName: return doctype_name_state();
    case State::AfterDoctypeName: return after_doctype_name_state();
    case State::AfterDoctypePublicKeyword: return after_doctype_keyword_state(true);
    case State::BeforeDoctypePublicIdentifier: return before_doctype_identifier_state(true);
    case State::DoctypePublicIdentifierDoubleQuoted: return doctype_identifier_state(true, '"');
    case State::DoctypePublicIdentifierSingleQuoted: return doctype_identifier_state(true, '\'');
    case State::AfterDoctypePublicIdentifier: return after_doctype_public_identifier_state();
    case State::BetweenDoctypePublicAndSystemIdentifiers:
      return between_doctype_public_and_system_identifiers_state();
    case State::AfterDoctypeSystemKeyword: return after_doctype_keyword_state(false);
    case State::BeforeDoctypeSystemIdentifier: return before_doctype_identifier_state(false);
    case State::DoctypeSystemIdentifierDoubleQuoted: return doctype_identifier_state(false, '"');
    case State::DoctypeSystemIdentifierSingleQuoted: return doctype_identifier_state(false, '\'');
    case State::AfterDoctypeSystemIdentifier: return after_doctype_system_identifier_state();
    case State::BogusDoctype: return bogus_doctype_state();
    case State::CdataSection: return cdata_section_state();
    case State::CdataSectionBracket: return cdata_section_bracket_state();
    case State::CdataSectionEnd: return cdata_section_end_state();
    case State::CharacterReference: return character_reference_state();
    case State::NamedCharacterReference: return named_character_reference_state();
    case State::AmbiguousAmpersand: return ambiguous_ampersand_state();
    case State::NumericCharacterReference: return numeric_character_reference_state();
    case State::HexadecimalCharacterReferenceStart: return hexadecimal_character_reference_start_state();
    case State::DecimalCharacterReferenceStart: return decimal_character_reference_start_state();
    case State::HexadecimalCharacterReference: return hexadecimal_character_reference_state();
    case State::DecimalCharacterReference: return decimal_character_reference_state();
    case State::NumericCharacterReferenceEnd: return numeric_character_reference_end_state();
  }
}

// --- Text ---------------------------------------------------------------------------------

void Tokenizer::data_state() {
  emit_characters(consume_run(Ampersand | LessThan | Null));
  const int c = consume();
  if (c == '&') {
    return_state_ = State::Data;
    state_ = State::CharacterReference;
  } else if (c == '<') {
    state_ = State::TagOpen;
  } else if (c == end_of_input) {
    emit_end_of_file();
  } else {
    emit_character(static_cast<char>(c));  // a NUL stays: the tree builder decides its fate
  }
}

// RCDATA, RAWTEXT, script data and PLAINTEXT: text up to the characters that may start
// markup in that kind of text (`markup`), with NUL replaced.
void Tokenizer::text_run_state(State text_state, std::uint16_t markup, State less_than_sign_state) {
  emit_characters(consume_run(markup | Null));
  const int c = consume();
  if (c == '<' && (markup & LessThan) != 0) {
    state_ = less_than_sign_state;
  } else if (c == '&' && (markup & Ampersand) != 0) {
    return_state_ = text_state;
    state_ = State::CharacterReference;
  } else {
    emit_text_character(c);
  }
}

// Any other character of text in RCDATA, RAWTEXT, script data or PLAINTEXT.
void Tokenizer::emit_text_character(int c) {
  if (c == 0) {
    emit_characters(replacement_character);
  } else if (c == end_of_input) {
    emit_end_of_file();
  } else {
    emit_character(static_cast<char>(c));
  }
}

// --- Tags ---------------------------------------------------------------------------------

void Tokenizer::tag_open_state() {
  const int c = consume();
  if (c == '!') {
    state_ = State::MarkupDeclarationOpen;
  } else if (c == '/') {
    state_ = State::EndTagOpen;
  } else if (is_alpha(c)) {
    start_tag(TokenKind::StartTag);
    reconsume_in(State::TagName);
  } else if (c == '?') {
    start_comment("");
    reconsume_in(State::BogusComment);
  } else if (c == end_of_input) {
    emit_character('<');
    emit_end_of_file();
  } else {
    emit_character('<');
    reconsume_in(State::Data);
  }
}

void Tokenizer::end_tag_open_state() {
  const int c = consume();
  if (is_alpha(c)) {
    start_tag(TokenKind::EndTag);
    reconsume_in(State::TagName);
  } else if (c == '>') {
    state_ = State::Data;
  } else if (c == end_of_input) {
    emit_characters("</");
    emit_end_of_file();
  } else {
    start_comment("");
    reconsume_in(State::BogusComment);
  }
}

void Tokenizer::tag_name_state() {
  append_lower_case(token_.name, consume_run(Whitespace | Solidus | GreaterThan | Null));
  const int c = consume();
  if (is_whitespace(c)) {
    state_ = State::BeforeAttributeName;
  } else if (c == '/') {
    state_ = State::SelfClosingStartTag;
  } else if (c == '>') {
    emit_token_in_data_state();
  } else if (c == 0) {
    token_.name.append(replacement_character);
  } else if (c == end_of_input) {
    emit_end_of_file();
  } else {
    token_.name.push_back(to_lower(c));
  }
}

// The end tag states of RCDATA, RAWTEXT, script data and escaped script data differ only in
// the text state they fall back to.
Tokenizer::State Tokenizer::end_tag_open_state_for(State text_state) {
  switch (text_state) {
    case State::Rcdata: return State::RcdataEndTagOpen;
    case State::Rawtext: return State::RawtextEndTagOpen;
    case State::ScriptData: return State::ScriptDataEndTagOpen;
    default: return State::ScriptDataEscapedEndTagOpen;
  }
}

Tokenizer::State Tokenizer::end_tag_name_state_for(State text_state) {
  switch (text_state) {
    case State::Rcdata: return State::RcdataEndTagName;
    case State::Rawtext: return State::RawtextEndTagName;
    case State::ScriptData: return State::ScriptDataEndTagName;
    default: return State::ScriptDataEscapedEndTagName;
  }
}

// The RCDATA and RAWTEXT less-than sign states.
void Tokenizer::text_less_than_sign_state(State text_state) {
  if (consume() == '/') {
    temporary_buffer_.clear();
    state_ = end_tag_open_state_for(text_state);
  } else {
    emit_character('<');
    reconsume_in(text_state);
  }
}

// The end tag open states of RCDATA, RAWTEXT, script data and escaped script data.
void Tokenizer::text_end_tag_open_state(State text_state) {
  if (is_alpha(consume())) {
    start_tag(TokenKind::EndTag);
    reconsume_in(end_tag_name_state_for(text_state));
  } else {
    emit_characters("</");
    reconsume_in(text_state);
  }
}

// The end tag name states of RCDATA, RAWTEXT, script data and escaped script data: only the
// end tag of the element that opened the text ends it; anything else was text.
void Tokenizer::text_end_tag_name_state(State text_state) {
  const int c = consume();
  if (is_whitespace(c) && appropriate_end_tag()) {
    state_ = State::BeforeAttributeName;
  } else if (c == '/' && appropriate_end_tag()) {
    state_ = State::SelfClosingStartTag;
  } else if (c == '>' && appropriate_end_tag()) {
    emit_token_in_data_state();
  } else if (is_alpha(c)) {
    token_.name.push_back(to_lower(c));
    temporary_buffer_.push_back(static_cast<char>(c));
  } else {
    emit_characters("</");
    emit_characters(temporary_buffer_);
    reconsume_in(text_state);
  }
}

// --- Script data escapes ------------------------------------------------------------------

void Tokenizer::script_data_less_than_sign_state() {
  const int c = consume();
  if (c == '/') {
    temporary_buffer_.clear();
    state_ = State::ScriptDataEndTagOpen;
  } else if (c == '!') {
    state_ = State::ScriptDataEscapeStart;
    emit_characters("<!");
  } else {
    emit_character('<');
    reconsume_in(State::ScriptData);
  }
}

void Tokenizer::script_data_escape_start_state() {
  if (consume() == '-') {
    state_ = State::ScriptDataEscapeStartDash;
    emit_character('-');
  } else {
    reconsume_in(State::ScriptData);
  }
}

void Tokenizer::script_data_escape_start_dash_state() {
  if (consume() == '-') {
    state_ = State::ScriptDataEscapedDashDash;
    emit_character('-');
  } else {
    reconsume_in(State::ScriptData);
  }
}

// The script data escaped and script data double escaped states and their dash states
// differ only in the states they lead to and in that a '<' inside a double-escaped
// "<script>" is text at once.
void Tokenizer::script_data_escaped_state(bool double_escaped) {
  emit_characters(consume_run(Dash | LessThan | Null));
  const int c = consume();
  if (c == '-') {
    state_ = double_escaped ? State::ScriptDataDoubleEscapedDash : State::ScriptDataEscapedDash;
    emit_character('-');
  } else {
    escaped_script_character(double_escaped, c);
  }
}

void Tokenizer::script_data_escaped_dash_state(bool double_escaped) {
  const int c = consume();
  if (c == '-') {
    state_ = double_escaped ? State::ScriptDataDoubleEscapedDashDash : State::ScriptDataEscapedDashDash;
    emit_character('-');
  } else {
    state_ = double_escaped ? State::ScriptDataDoubleEscaped : State::ScriptDataEscaped;
    escaped_script_character(double_escaped, c);
  }
}

void Tokenizer::script_data_escaped_dash_dash_state(bool double_escaped) {
  const int c = consume();
  if (c == '-') {
    emit_character('-');
  } else if (c == '>') {
    state_ = State::ScriptData;
    emit_character('>');
  } else {
    state_ = double_escaped ? State::ScriptDataDoubleEscaped : State::ScriptDataEscaped;
    escaped_script_character(double_escaped, c);
  }
}

// What every escaped script state does with a character that is not a dash it counts.
void Tokenizer::escaped_script_character(bool double_escaped, int c) {
  if (c == '<') {
    if (double_escaped) {
      state_ = State::ScriptDataDoubleEscapedLessThanSign;
      emit_character('<');
    } else {
      state_ = State::ScriptDataEscapedLessThanSign;
    }
  } else {
    emit_text_character(c);
  }
}

void Tokenizer::script_data_escaped_less_than_sign_state() {
  const int c = consume();
  if (c == '/') {
    temporary_buffer_.clear();
    state_ = State::ScriptDataEscapedEndTagOpen;
  } else if (is_alpha(c)) {
    temporary_buffer_.clear();
    emit_character('<');
    reconsume_in(State::ScriptDataDoubleEscapeStart);
  } else {
    emit_character('<');
    reconsume_in(State::ScriptDataEscaped);
  }
}

// The script data double escape start and end states: a "script" tag name, opening or
// closing, toggles between escaped and double-escaped script.
void Tokenizer::script_data_double_escape_state(bool double_escaped) {
  const State inside = double_escaped ? State::ScriptDataDoubleEscaped : State::ScriptDataEscaped;
  const State toggled = double_escaped ? State::ScriptDataEscaped : State::ScriptDataDoubleEscaped;
  const int c = consume();
  if (is_whitespace(c) || c == '/' || c == '>') {
    state_ = temporary_buffer_ == "script" ? toggled : inside;
    emit_character(static_cast<char>(c));
  } else if (is_alpha(c)) {
    temporary_buffer_.push_back(to_lower(c));
    emit_character(static_cast<char>(c));
  } else {
    reconsume_in(inside);
  }
}

void Tokenizer::script_data_double_escaped_less_than_sign_state() {
  if (consume() == '/') {
    temporary_buffer_.clear();
    state_ = State::ScriptDataDoubleEscapeEnd;
    emit_character('/');
  } else {
    reconsume_in(State::ScriptDataDoubleEscaped);
  }
}

// --- Attributes ---------------------------------------------------------------------------

void Tokenizer::before_attribute_name_state() {
  const int c = consume();
  if (is_whitespace(c)) return;
  if (c == '/' || c == '>' || c == end_of_input) {
    reconsume_in(State::AfterAttributeName);
  } else if (c == '=') {
    start_attribute();
    token_.attributes.back().name.push_back('=');
    state_ = State::AttributeName;
  } else {
    start_attribute();
    reconsume_in(State::AttributeName);
  }
}

void Tokenizer::attribute_name_state() {
  std::string& name = token_.attributes.back().name;
  append_lower_case(name, consume_run(Whitespace | Solidus | GreaterThan | Equals | Null));
  const int c = consume();
  if (is_whitespace(c) || c == '/' || c == '>' || c == end_of_input) {
    reconsume_in(State::AfterAttributeName);
  } else if (c == '=') {
    state_ = State::BeforeAttributeValue;
  } else if (c == 0) {
    name.append(replacement_character);
  } else {
    name.push_back(to_lower(c));
  }
}

void Tokenizer::after_attribute_name_state() {
  const int c = consume();
  if (is_whitespace(c)) return;
  if (c == '/') {
    state_ = State::SelfClosingStartTag;
  } else if (c == '=') {
    state_ = State::BeforeAttributeValue;
  } else if (c == '>') {
    emit_token_in_data_state();
  } else if (c == end_of_input) {
    emit_end_of_file();
  } else {
    start_attribute();
    reconsume_in(State::AttributeName);
  }
}

void Tokenizer::before_attribute_value_state() {
  const int c = consume();
  if (is_whitespace(c)) return;
  if (c == '"') {
    state_ = State::AttributeValueDoubleQuoted;
  } else if (c == '\'') {
    state_ = State::AttributeValueSingleQuoted;
  } else if (c == '>') {
    emit_token_in_data_state();
  } else {
    reconsume_in(State::AttributeValueUnquoted);
  }
}

// The attribute value (double-quoted) and (single-quoted) states.
void Tokenizer::attribute_value_quoted_state(char quote) {
  const std::uint16_t quote_class = quote == '"' ? DoubleQuote : SingleQuote;
  append_to_attribute_value(consume_run(quote_class | Ampersand | Null));
  const int c = consume();
  if (c == quote) {
    state_ = State::AfterAttributeValueQuoted;
  } else if (c == '&') {
    return_state_ = quote == '"' ? State::AttributeValueDoubleQuoted : State::AttributeValueSingleQuoted;
    state_ = State::CharacterReference;
  } else if (c == 0) {
    append_to_attribute_value(replacement_character);
  } else if (c == end_of_input) {
    emit_end_of_file();
  } else {
    token_.attributes.back().value.push_back(static_cast<char>(c));
  }
}

void Tokenizer::attribute_value_unquoted_state() {
  append_to_attribute_value(consume_run(Whitespace | Ampersand | GreaterThan | Null));
  const int c = consume();
  if (is_whitespace(c)) {
    state_ = State::BeforeAttributeName;
  } else if (c == '&') {
    return_state_ = State::AttributeValueUnquoted;
    state_ = State::CharacterReference;
  } else if (c == '>') {
    emit_token_in_data_state();
  } else if (c == 0) {
    append_to_attribute_value(replacement_character);
  } else if (c == end_of_input) {
    emit_end_of_file();
  } else {
    token_.attributes.back().value.push_back(static_cast<char>(c));
  }
}

void Tokenizer::after_attribute_value_quoted_state() {
  const int c = consume();
  if (is_whitespace(c)) {
    state_ = State::BeforeAttributeName;
  } else if (c == '/') {
    state_ = State::SelfClosingStartTag;
  } else if (c == '>') {
    emit_token_in_data_state();
  } else if (c == end_of_input) {
    emit_end_of_file();
  } else {
    reconsume_in(State::BeforeAttributeName);
  }
}

void Tokenizer::self_closing_start_tag_state() {
  const int c = consume();
  if (c == '>') {
    token_.self_closing = true;
    emit_token_in_data_state();
  } else if (c == end_of_input) {
    emit_end_of_file();
  } else {
    reconsume_in(State::BeforeAttributeName);
  }
}

}  // namespace tavrell_downloader::web::html
