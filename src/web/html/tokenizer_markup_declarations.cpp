// The tokenizer's states for what starts with "<!" or "<?": comments in every form, DOCTYPEs
// and CDATA sections.
#include "web/html/tokenizer.hpp"
#include "web/html/tokenizer_characters.hpp"

namespace tavrell_downloader::web::html {

using namespace tokenizer_characters;

// --- Comments -----------------------------------------------------------------------------

void Tokenizer::bogus_comment_state() {
  token_.data.append(consume_run(GreaterThan | Null));
  const int c = consume();
  if (c == '>') {
    emit_token_in_data_state();
  } else if (c == end_of_input) {
    emit_token_then_end_of_file();
  } else if (c == 0) {
    token_.data.append(replacement_character);
  } else {
    token_.data.push_back(static_cast<char>(c));
  }
}

void Tokenizer::markup_declaration_open_state() {
  if (next_characters_are("--", false)) {
    position_ += 2;
    start_comment("");
    state_ = State::CommentStart;
  } else if (next_characters_are("doctype", true)) {
    position_ += 7;
    state_ = State::Doctype;
  } else if (next_characters_are("[CDATA[", false)) {
    position_ += 7;
    if (in_foreign_content_) {
      state_ = State::CdataSection;
    } else {
      start_comment("[CDATA[");
      state_ = State::BogusComment;
    }
  } else {
    start_comment("");
    state_ = State::BogusComment;
  }
}

void Tokenizer::comment_start_state() {
  const int c = consume();
  if (c == '-') {
    state_ = State::CommentStartDash;
  } else if (c == '>') {
    emit_token_in_data_state();
  } else {
    reconsume_in(State::Comment);
  }
}

void Tokenizer::comment_start_dash_state() {
  const int c = consume();
  if (c == '-') {
    state_ = State::CommentEnd;
  } else if (c == '>') {
    emit_token_in_data_state();
  } else if (c == end_of_input) {
    emit_token_then_end_of_file();
  } else {
    token_.data.push_back('-');
    reconsume_in(State::Comment);
  }
}

void Tokenizer::comment_state() {
  token_.data.append(consume_run(LessThan | Dash | Null));
  const int c = consume();
  if (c == '<') {
    token_.data.push_back('<');
    state_ = State::CommentLessThanSign;
  } else if (c == '-') {
    state_ = State::CommentEndDash;
  } else if (c == 0) {
    token_.data.append(replacement_character);
  } else if (c == end_of_input) {
    emit_token_then_end_of_file();
  } else {
    token_.data.push_back(static_cast<char>(c));
  }
}

void Tokenizer::comment_less_than_sign_state() {
  const int c = consume();
  if (c == '!') {
    token_.data.push_back('!');
    state_ = State::CommentLessThanSignBang;
  } else if (c == '<') {
    token_.data.push_back('<');
  } else {
    reconsume_in(State::Comment);
  }
}

void Tokenizer::comment_less_than_sign_bang_state() {
  if (consume() == '-') {
    state_ = State::CommentLessThanSignBangDash;
  } else {
    reconsume_in(State::Comment);
  }
}

void Tokenizer::comment_less_than_sign_bang_dash_state() {
  if (consume() == '-') {
    state_ = State::CommentLessThanSignBangDashDash;
  } else {
    reconsume_in(State::CommentEndDash);
  }
}

void Tokenizer::comment_less_than_sign_bang_dash_dash_state() {
  // Whatever follows "<!--" nested in a comment (only a parse error tells them apart), the
  // comment end state reads it next.
  state_ = State::CommentEnd;
}

void Tokenizer::comment_end_dash_state() {
  const int c = consume();
  if (c == '-') {
    state_ = State::CommentEnd;
  } else if (c == end_of_input) {
    emit_token_then_end_of_file();
  } else {
    token_.data.push_back('-');
    reconsume_in(State::Comment);
  }
}

void Tokenizer::comment_end_state() {
  const int c = consume();
  if (c == '>') {
    emit_token_in_data_state();
  } else if (c == '!') {
    state_ = State::CommentEndBang;
  } else if (c == '-') {
    token_.data.push_back('-');
  } else if (c == end_of_input) {
    emit_token_then_end_of_file();
  } else {
    token_.data.append("--");
    reconsume_in(State::Comment);
  }
}

void Tokenizer::comment_end_bang_state() {
  const int c = consume();
  if (c == '-') {
    token_.data.append("--!");
    state_ = State::CommentEndDash;
  } else if (c == '>') {
    emit_token_in_data_state();
  } else if (c == end_of_input) {
    emit_token_then_end_of_file();
  } else {
    token_.data.append("--!");
    reconsume_in(State::Comment);
  }
}

// --- DOCTYPE ------------------------------------------------------------------------------

void Tokenizer::doctype_state() {
  const int c = consume();
  if (is_whitespace(c)) {
    state_ = State::BeforeDoctypeName;
  } else if (c == end_of_input) {
    start_doctype();
    token_.force_quirks = true;
    emit_token_then_end_of_file();
  } else {
    reconsume_in(State::BeforeDoctypeName);
  }
}

void Tokenizer::before_doctype_name_state() {
  const int c = consume();
  if (is_whitespace(c)) return;
  start_doctype();
  if (c == '>') {
    token_.force_quirks = true;
    emit_token_in_data_state();
  } else if (c == end_of_input) {
    token_.force_quirks = true;
    emit_token_then_end_of_file();
  } else {
    token_.has_name = true;
    if (c == 0) {
      token_.name.append(replacement_character);
    } else {
      token_.name.push_back(to_lower(c));
    }
    state_ = State::DoctypeName;
  }
}

void Tokenizer::doctype_name_state() {
  const int c = consume();
  if (is_whitespace(c)) {
    state_ = State::AfterDoctypeName;
  } else if (c == '>') {
    emit_token_in_data_state();
  } else if (c == 0) {
    token_.name.append(replacement_character);
  } else if (c == end_of_input) {
    token_.force_quirks = true;
    emit_token_then_end_of_file();
  } else {
    token_.name.push_back(to_lower(c));
  }
}

void Tokenizer::after_doctype_name_state() {
  const int c = consume();
  if (is_whitespace(c)) return;
  if (c == '>') {
    emit_token_in_data_state();
  } else if (c == end_of_input) {
    token_.force_quirks = true;
    emit_token_then_end_of_file();
  } else {
    --position_;  // the keywords are matched from the current character on
    if (next_characters_are("public", true)) {
      position_ += 6;
      state_ = State::AfterDoctypePublicKeyword;
    } else if (next_characters_are("system", true)) {
      position_ += 6;
      state_ = State::AfterDoctypeSystemKeyword;
    } else {
      token_.force_quirks = true;
      state_ = State::BogusDoctype;
    }
  }
}

Tokenizer::State Tokenizer::doctype_identifier_state_for(bool is_public, int quote) {
  if (is_public) {
    return quote == '"' ? State::DoctypePublicIdentifierDoubleQuoted : State::DoctypePublicIdentifierSingleQuoted;
  }
  return quote == '"' ? State::DoctypeSystemIdentifierDoubleQuoted : State::DoctypeSystemIdentifierSingleQuoted;
}

// The after DOCTYPE public keyword and after DOCTYPE system keyword states.
void Tokenizer::after_doctype_keyword_state(bool is_public) {
  const int c = consume();
  if (is_whitespace(c)) {
    state_ = is_public ? State::BeforeDoctypePublicIdentifier : State::BeforeDoctypeSystemIdentifier;
  } else {
    reconsume_in(is_public ? State::BeforeDoctypePublicIdentifier : State::BeforeDoctypeSystemIdentifier);
  }
}

// The before DOCTYPE public identifier and before DOCTYPE system identifier states.
void Tokenizer::before_doctype_identifier_state(bool is_public) {
  const int c = consume();
  if (is_whitespace(c)) return;
  if (c == '"' || c == '\'') {
    (is_public ? token_.has_public_identifier : token_.has_system_identifier) = true;
    (is_public ? token_.public_identifier : token_.system_identifier).clear();
    state_ = doctype_identifier_state_for(is_public, c);
  } else if (c == '>') {
    token_.force_quirks = true;
    emit_token_in_data_state();
  } else if (c == end_of_input) {
    token_.force_quirks = true;
    emit_token_then_end_of_file();
  } else {
    token_.force_quirks = true;
    reconsume_in(State::BogusDoctype);
  }
}

// The DOCTYPE public identifier and DOCTYPE system identifier states, double- and
// single-quoted.
void Tokenizer::doctype_identifier_state(bool is_public, char quote) {
  std::string& identifier = is_public ? token_.public_identifier : token_.system_identifier;
  const int c = consume();
  if (c == quote) {
    state_ = is_public ? State::AfterDoctypePublicIdentifier : State::AfterDoctypeSystemIdentifier;
  } else if (c == 0) {
    identifier.append(replacement_character);
  } else if (c == '>') {
    token_.force_quirks = true;
    emit_token_in_data_state();
  } else if (c == end_of_input) {
    token_.force_quirks = true;
    emit_token_then_end_of_file();
  } else {
    identifier.push_back(static_cast<char>(c));
  }
}

void Tokenizer::after_doctype_public_identifier_state() {
  const int c = consume();
  if (is_whitespace(c)) {
    state_ = State::BetweenDoctypePublicAndSystemIdentifiers;
  } else {
    // Without the whitespace the same characters mean the same; only the parse error differs.
    reconsume_in(State::BetweenDoctypePublicAndSystemIdentifiers);
  }
}

void Tokenizer::between_doctype_public_and_system_identifiers_state() {
  const int c = consume();
  if (is_whitespace(c)) return;
  if (c == '>') {
    emit_token_in_data_state();
  } else if (c == '"' || c == '\'') {
    token_.has_system_identifier = true;
    token_.system_identifier.clear();
    state_ = doctype_identifier_state_for(false, c);
  } else if (c == end_of_input) {
    token_.force_quirks = true;
    emit_token_then_end_of_file();
  } else {
    token_.force_quirks = true;
    reconsume_in(State::BogusDoctype);
  }
}

void Tokenizer::after_doctype_system_identifier_state() {
  const int c = consume();
  if (is_whitespace(c)) return;
  if (c == '>') {
    emit_token_in_data_state();
  } else if (c == end_of_input) {
    token_.force_quirks = true;
    emit_token_then_end_of_file();
  } else {
    reconsume_in(State::BogusDoctype);  // trailing junk does not make the DOCTYPE quirky
  }
}

void Tokenizer::bogus_doctype_state() {
  consume_run(GreaterThan);
  const int c = consume();
  if (c == '>') {
    emit_token_in_data_state();
  } else if (c == end_of_input) {
    emit_token_then_end_of_file();
  }
}

// --- CDATA sections -----------------------------------------------------------------------

void Tokenizer::cdata_section_state() {
  emit_characters(consume_run(RightBracket));
  const int c = consume();
  if (c == ']') {
    state_ = State::CdataSectionBracket;
  } else if (c == end_of_input) {
    emit_end_of_file();
  }
}

void Tokenizer::cdata_section_bracket_state() {
  if (consume() == ']') {
    state_ = State::CdataSectionEnd;
  } else {
    emit_character(']');
    reconsume_in(State::CdataSection);
  }
}

void Tokenizer::cdata_section_end_state() {
  const int c = consume();
  if (c == ']') {
    emit_character(']');
  } else if (c == '>') {
    state_ = State::Data;
  } else {
    emit_characters("]]");
    reconsume_in(State::CdataSection);
  }
}

}  // namespace tavrell_downloader::web::html
