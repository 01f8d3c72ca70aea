#include "web/html/tree_builder.hpp"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "logging/panic.hpp"
#include "web/ascii.hpp"
#include "web/html/copy_allowance.hpp"
#include "web/html/quirks.hpp"
#include "web/html/selected_content.hpp"
#include "web/html/tokenizer.hpp"

namespace tavrell_downloader::web::html {
namespace {

enum class Mode : std::uint8_t {
  Initial,
  BeforeHtml,
  BeforeHead,
  InHead,
  InHeadNoscript,
  AfterHead,
  InBody,
  Text,
  InTable,
  InTableText,
  InCaption,
  InColumnGroup,
  InTableBody,
  InRow,
  InCell,
  InTemplate,
  AfterBody,
  InFrameset,
  AfterFrameset,
  AfterAfterBody,
  AfterAfterFrameset,
};

enum class Scope : std::uint8_t { Default, ListItem, Button, Table };

constexpr bool is_whitespace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

bool all_whitespace(std::string_view text) { return std::all_of(text.begin(), text.end(), is_whitespace); }

std::size_t leading_whitespace(std::string_view text) {
  const auto first = std::find_if_not(text.begin(), text.end(), is_whitespace);
  return static_cast<std::size_t>(first - text.begin());
}

std::string only_whitespace(std::string_view text) {
  std::string kept;
  std::copy_if(text.begin(), text.end(), std::back_inserter(kept), is_whitespace);
  return kept;
}

bool one_of(Tag tag, std::initializer_list<Tag> tags) { return std::find(tags.begin(), tags.end(), tag) != tags.end(); }

Token characters_token(std::string_view text) {
  Token token;
  token.kind = TokenKind::Characters;
  token.data = text;
  return token;
}

Token tag_token(TokenKind kind, std::string_view name) {
  Token token;
  token.kind = kind;
  token.name = name;
  return token;
}

bool is_start(const Token& token, std::initializer_list<std::string_view> names) {
  return token.kind == TokenKind::StartTag && std::find(names.begin(), names.end(), token.name) != names.end();
}

bool is_end(const Token& token, std::initializer_list<std::string_view> names) {
  return token.kind == TokenKind::EndTag && std::find(names.begin(), names.end(), token.name) != names.end();
}

std::optional<std::string_view> token_attribute(const Token& token, std::string_view name) {
  for (const TokenAttribute& attribute : token.attributes) {
    if (attribute.name == name) return attribute.value;
  }
  return std::nullopt;
}

// Start tags that end foreign content when they appear inside SVG or MathML.
bool breaks_out_of_foreign_content(const Token& token) {
  static constexpr std::initializer_list<Tag> breakout = {
      Tag::B,     Tag::Big,     Tag::Blockquote, Tag::Body, Tag::Br,     Tag::Center, Tag::Code,   Tag::Dd,
      Tag::Div,   Tag::Dl,      Tag::Dt,         Tag::Em,   Tag::Embed,  Tag::H1,     Tag::H2,     Tag::H3,
      Tag::H4,    Tag::H5,      Tag::H6,         Tag::Head, Tag::Hr,     Tag::I,      Tag::Img,    Tag::Li,
      Tag::Listing, Tag::Menu,  Tag::Meta,       Tag::Nobr, Tag::Ol,     Tag::P,      Tag::Pre,    Tag::Ruby,
      Tag::S,     Tag::Small,   Tag::Span,       Tag::Strong, Tag::Strike, Tag::Sub,  Tag::Sup,    Tag::Table,
      Tag::Tt,    Tag::U,       Tag::Ul,         Tag::Var};
  if (token.kind == TokenKind::EndTag) return token.name == "br" || token.name == "p";
  if (token.kind != TokenKind::StartTag) return false;
  if (token.name == "font") {
    return token_attribute(token, "color") || token_attribute(token, "face") || token_attribute(token, "size");
  }
  return one_of(tag_from_name(token.name), breakout);
}

class TreeBuilder {
 public:
  TreeBuilder(std::string_view utf8, Dom& dom) : dom_(dom), copies_(utf8.size()), tokenizer_(utf8) {}

  ParsedHtml parse_document() {
    document_ = dom_.create_document();
    run();
    return {document_, document_mode_ == DocumentMode::Quirks};
  }

  ParsedHtml parse_fragment(const FragmentContext& context) {
    document_ = dom_.create_document();
    context_ = dom_.create_element(context.name_space, context.name, {});
    if (context.name_space == Namespace::Html) switch_tokenizer_for_context(context_);
    const DomIndex root = dom_.create_element(Namespace::Html, "html", {});
    dom_.insert(document_, root, no_dom_node);
    push_open(root);
    if (is_html(context_, Tag::Template)) template_modes_.push_back(Mode::InTemplate);
    reset_insertion_mode();
    run();
    return {root, false};
  }

 private:
  // --- The loop -----------------------------------------------------------------------

  void run() {
    while (true) {
      tokenizer_.set_in_foreign_content(is_foreign(adjusted_current_node()));
      const Token& token = tokenizer_.next();
      if (skip_next_newline_) {
        skip_next_newline_ = false;
        if (token.kind == TokenKind::Characters && !token.data.empty() && token.data.front() == '\n') {
          if (token.data.size() > 1) dispatch(characters_token(std::string_view(token.data).substr(1)));
          continue;
        }
      }
      dispatch(token);
      if (token.kind == TokenKind::EndOfFile) break;
    }
    // Parsing stops by popping every open element, which closes open options too.
    while (!open_.empty()) pop_open();
  }

  void dispatch(const Token& token) {
    if (uses_insertion_mode_rules(token)) {
      process(mode_, token);
    } else {
      in_foreign_content(token);
    }
  }

  bool uses_insertion_mode_rules(const Token& token) const {
    if (open_.empty() || token.kind == TokenKind::EndOfFile) return true;
    const DomIndex node = adjusted_current_node();
    if (!is_foreign(node)) return true;
    const bool start = token.kind == TokenKind::StartTag;
    const bool text = token.kind == TokenKind::Characters;
    if (is_mathml_text_integration_point(node)) {
      if (text || (start && token.name != "mglyph" && token.name != "malignmark")) return true;
    }
    if (is_in(node, Namespace::MathMl, Tag::AnnotationXml) && start && token.name == "svg") return true;
    return is_html_integration_point(node) && (start || text);
  }

  void process(Mode mode, const Token& token) {
    switch (mode) {
      case Mode::Initial: return initial(token);
      case Mode::BeforeHtml: return before_html(token);
      case Mode::BeforeHead: return before_head(token);
      case Mode::InHead: return in_head(token);
      case Mode::InHeadNoscript: return in_head_noscript(token);
      case Mode::AfterHead: return after_head(token);
      case Mode::InBody: return in_body(token);
      case Mode::Text: return text(token);
      case Mode::InTable: return in_table(token);
      case Mode::InTableText: return in_table_text(token);
      case Mode::InCaption: return in_caption(token);
      case Mode::InColumnGroup: return in_column_group(token);
      case Mode::InTableBody: return in_table_body(token);
      case Mode::InRow: return in_row(token);
      case Mode::InCell: return in_cell(token);
      case Mode::InTemplate: return in_template(token);
      case Mode::AfterBody: return after_body(token);
      case Mode::InFrameset: return in_frameset(token);
      case Mode::AfterFrameset: return after_frameset(token);
      case Mode::AfterAfterBody: return after_after_body(token);
      case Mode::AfterAfterFrameset: return after_after_frameset(token);
    }
  }

  void reprocess_in(Mode mode, const Token& token) {
    mode_ = mode;
    dispatch(token);
  }

  // Runs `rest` for what follows the leading whitespace of a character token, after
  // `whitespace` took the whitespace. Returns whether the token was one.
  template <typename Whitespace, typename Rest>
  bool split_characters(const Token& token, Whitespace whitespace, Rest rest) {
    if (token.kind != TokenKind::Characters) return false;
    const std::string_view data = token.data;
    const std::size_t blank = leading_whitespace(data);
    if (blank > 0) whitespace(data.substr(0, blank));
    if (blank < data.size()) rest(characters_token(data.substr(blank)));
    return true;
  }

  // --- Nodes and the stack of open elements ------------------------------------------------

  bool is_html(DomIndex node, Tag tag) const { return is_in(node, Namespace::Html, tag); }

  bool is_in(DomIndex node, Namespace name_space, Tag tag) const {
    const DomNode& n = dom_[node];
    return n.kind == DomKind::Element && n.name_space == name_space && n.tag == tag;
  }

  bool is_html_one_of(DomIndex node, std::initializer_list<Tag> tags) const {
    return dom_[node].name_space == Namespace::Html && one_of(dom_[node].tag, tags);
  }

  bool is_formatting(DomIndex node) const {
    return is_html_one_of(node, {Tag::A, Tag::B, Tag::Big, Tag::Code, Tag::Em, Tag::Font, Tag::I, Tag::Nobr, Tag::S,
                                 Tag::Small, Tag::Strike, Tag::Strong, Tag::Tt, Tag::U});
  }

  bool is_foreign(DomIndex node) const { return node != no_dom_node && dom_[node].name_space != Namespace::Html; }

  bool is_mathml_text_integration_point(DomIndex node) const {
    return dom_[node].name_space == Namespace::MathMl &&
           one_of(dom_[node].tag, {Tag::Mi, Tag::Mo, Tag::Mn, Tag::Ms, Tag::Mtext});
  }

  bool is_html_integration_point(DomIndex node) const {
    const DomNode& n = dom_[node];
    if (n.name_space == Namespace::Svg) return one_of(n.tag, {Tag::ForeignObject, Tag::Desc, Tag::Title});
    if (n.name_space != Namespace::MathMl || n.tag != Tag::AnnotationXml) return false;
    for (const Attribute& attribute : dom_.attributes(node)) {
      if (attribute.name == "encoding") {
        return ascii_equal_ignoring_case(attribute.value, "text/html") ||
               ascii_equal_ignoring_case(attribute.value, "application/xhtml+xml");
      }
    }
    return false;
  }

  bool is_special(DomIndex node) const {
    const DomNode& n = dom_[node];
    switch (n.name_space) {
      case Namespace::Html:
        return one_of(n.tag, {Tag::Address,  Tag::Applet,   Tag::Area,       Tag::Article,  Tag::Aside,
                              Tag::Base,     Tag::Basefont, Tag::Bgsound,    Tag::Blockquote, Tag::Body,
                              Tag::Br,       Tag::Button,   Tag::Caption,    Tag::Center,   Tag::Col,
                              Tag::Colgroup, Tag::Dd,       Tag::Details,    Tag::Dialog,   Tag::Dir,
                              Tag::Div,      Tag::Dl,       Tag::Dt,         Tag::Embed,    Tag::Fieldset,
                              Tag::Figcaption, Tag::Figure, Tag::Footer,     Tag::Form,     Tag::Frame,
                              Tag::Frameset, Tag::H1,       Tag::H2,         Tag::H3,       Tag::H4,
                              Tag::H5,       Tag::H6,       Tag::Head,       Tag::Header,   Tag::Hgroup,
                              Tag::Hr,       Tag::Html,     Tag::Iframe,     Tag::Img,      Tag::Input,
                              Tag::Keygen,   Tag::Li,       Tag::Link,       Tag::Listing,  Tag::Main,
                              Tag::Marquee,  Tag::Menu,     Tag::Meta,       Tag::Nav,      Tag::Noembed,
                              Tag::Noframes, Tag::Noscript, Tag::Object,     Tag::Ol,       Tag::P,
                              Tag::Param,    Tag::Plaintext, Tag::Pre,       Tag::Script,   Tag::Search,
                              Tag::Section,  Tag::Source,     Tag::Style,    Tag::Summary,
                              Tag::Table,    Tag::Tbody,    Tag::Td,         Tag::Template, Tag::Textarea,
                              Tag::Tfoot,    Tag::Th,       Tag::Thead,      Tag::Title,    Tag::Tr,
                              Tag::Track,    Tag::Ul,       Tag::Wbr,        Tag::Xmp});
      case Namespace::MathMl:
        return one_of(n.tag, {Tag::Mi, Tag::Mo, Tag::Mn, Tag::Ms, Tag::Mtext, Tag::AnnotationXml});
      case Namespace::Svg:
        return one_of(n.tag, {Tag::ForeignObject, Tag::Desc, Tag::Title});
    }
    return false;
  }

  DomIndex current_node() const { return open_.empty() ? no_dom_node : open_.back(); }

  DomIndex adjusted_current_node() const {
    return context_ != no_dom_node && open_.size() == 1 ? context_ : current_node();
  }

  void push_open(DomIndex element) {
    mark_open(element, true);
    open_.push_back(element);
  }

  void pop_open() {
    const DomIndex popped = open_.back();
    mark_open(popped, false);
    open_.pop_back();
    if (is_html(popped, Tag::Option)) select_contents_.option_closed(popped);
  }

  void mark_open(DomIndex element, bool open) {
    if (element >= on_stack_.size()) on_stack_.resize(std::max<std::size_t>(element + 1, on_stack_.size() * 2));
    on_stack_[element] = open;
    if (dom_[element].name_space == Namespace::Html) {
      open_html_tags_[static_cast<std::size_t>(dom_[element].tag)] += open ? 1 : -1;
    }
  }

  // Most scope questions are about elements not open at all; counting the open elements
  // by tag answers those without walking the stack.
  bool has_open(Tag tag) const { return open_html_tags_[static_cast<std::size_t>(tag)] > 0; }

  bool is_open(DomIndex element) const { return element < on_stack_.size() && on_stack_[element]; }

  std::size_t position_in_stack(DomIndex element) const {
    const auto found = std::find(open_.rbegin(), open_.rend(), element);
    if (found == open_.rend()) logging::panic("an element taken as open is not on the stack");
    return static_cast<std::size_t>(open_.rend() - found) - 1;
  }

  void remove_from_stack(DomIndex element) {
    open_.erase(open_.begin() + static_cast<std::ptrdiff_t>(position_in_stack(element)));
    mark_open(element, false);
    if (is_html(element, Tag::Option)) select_contents_.option_closed(element);
  }


  void pop_until(Tag tag) {
    while (!open_.empty()) {
      const bool done = is_html(current_node(), tag);
      pop_open();
      if (done) return;
    }
  }

  void pop_until_one_of(std::initializer_list<Tag> tags) {
    while (!open_.empty()) {
      const bool done = is_html_one_of(current_node(), tags);
      pop_open();
      if (done) return;
    }
  }

  void pop_until_node(DomIndex element) {
    while (!open_.empty()) {
      const bool done = current_node() == element;
      pop_open();
      if (done) return;
    }
  }

  bool is_scope_boundary(DomIndex node, Scope scope) const {
    const DomNode& n = dom_[node];
    if (scope == Scope::Table) {
      return n.name_space == Namespace::Html && one_of(n.tag, {Tag::Html, Tag::Table, Tag::Template});
    }
    if (n.name_space == Namespace::Html) {
      if (one_of(n.tag, {Tag::Applet, Tag::Caption, Tag::Html, Tag::Table, Tag::Td, Tag::Th, Tag::Marquee,
                         Tag::Object, Tag::Template})) {
        return true;
      }
      if (scope == Scope::ListItem) return one_of(n.tag, {Tag::Ol, Tag::Ul});
      if (scope == Scope::Button) return n.tag == Tag::Button;
      return false;
    }
    if (n.name_space == Namespace::MathMl) {
      return one_of(n.tag, {Tag::Mi, Tag::Mo, Tag::Mn, Tag::Ms, Tag::Mtext, Tag::AnnotationXml});
    }
    return one_of(n.tag, {Tag::ForeignObject, Tag::Desc, Tag::Title});
  }

  template <typename Matches>
  bool in_scope_where(Matches matches, Scope scope) const {
    for (auto node = open_.rbegin(); node != open_.rend(); ++node) {
      if (matches(*node)) return true;
      if (is_scope_boundary(*node, scope)) return false;
    }
    return false;
  }

  bool in_scope(Tag tag, Scope scope = Scope::Default) const {
    if (!has_open(tag)) return false;
    return in_scope_where([&](DomIndex node) { return is_html(node, tag); }, scope);
  }

  bool node_in_scope(DomIndex element) const {
    return in_scope_where([&](DomIndex node) { return node == element; }, Scope::Default);
  }

  bool heading_in_scope() const {
    if (!has_open(Tag::H1) && !has_open(Tag::H2) && !has_open(Tag::H3) && !has_open(Tag::H4) && !has_open(Tag::H5) &&
        !has_open(Tag::H6)) {
      return false;
    }
    return in_scope_where(
        [&](DomIndex node) { return is_html_one_of(node, {Tag::H1, Tag::H2, Tag::H3, Tag::H4, Tag::H5, Tag::H6}); },
        Scope::Default);
  }

  void generate_implied_end_tags(Tag except = Tag::Other) {
    while (!open_.empty()) {
      const DomIndex node = current_node();
      if (dom_[node].tag == except ||
          !is_html_one_of(node, {Tag::Dd, Tag::Dt, Tag::Li, Tag::Optgroup, Tag::Option, Tag::P, Tag::Rb, Tag::Rp,
                                 Tag::Rt, Tag::Rtc})) {
        return;
      }
      pop_open();
    }
  }

  void generate_all_implied_end_tags_thoroughly() {
    while (!open_.empty() &&
           is_html_one_of(current_node(), {Tag::Caption, Tag::Colgroup, Tag::Dd, Tag::Dt, Tag::Li, Tag::Optgroup,
                                           Tag::Option, Tag::P, Tag::Rb, Tag::Rp, Tag::Rt, Tag::Rtc, Tag::Tbody,
                                           Tag::Td, Tag::Tfoot, Tag::Th, Tag::Thead, Tag::Tr})) {
      pop_open();
    }
  }

  void close_p_element() {
    generate_implied_end_tags(Tag::P);
    pop_until(Tag::P);
  }

  void close_p_in_button_scope() {
    if (in_scope(Tag::P, Scope::Button)) close_p_element();
  }

  // --- Inserting nodes ------------------------------------------------------------------

  struct Place {
    DomIndex parent;
    DomIndex before;
  };

  Place appropriate_place(DomIndex target) const {
    Place place{target, no_dom_node};
    if (foster_parenting_ && is_html_one_of(target, {Tag::Table, Tag::Tbody, Tag::Tfoot, Tag::Thead, Tag::Tr})) {
      place = foster_parent_place();
    }
    if (is_html(place.parent, Tag::Template)) place = {dom_.template_contents(place.parent), no_dom_node};
    return place;
  }

  Place foster_parent_place() const {
    std::optional<std::size_t> last_template;
    std::optional<std::size_t> last_table;
    for (std::size_t i = open_.size(); i-- > 0;) {
      if (!last_template && is_html(open_[i], Tag::Template)) last_template = i;
      if (!last_table && is_html(open_[i], Tag::Table)) last_table = i;
      if (last_template && last_table) break;
    }
    if (last_template && (!last_table || *last_template > *last_table)) {
      return {dom_.template_contents(open_[*last_template]), no_dom_node};
    }
    if (!last_table) return {open_.front(), no_dom_node};
    const DomIndex table = open_[*last_table];
    if (dom_[table].parent != no_dom_node) return {dom_[table].parent, table};
    return {open_[*last_table - 1], no_dom_node};
  }

  Place insertion_place() const { return appropriate_place(current_node()); }

  DomIndex create_element_for(const Token& token, Namespace name_space) {
    return dom_.create_element(name_space, token.name, token.attributes);
  }

  // Past the deepest nesting, the current node is closed so that the new element becomes
  // its sibling at the same depth.
  void make_room_on_stack() {
    if (open_.size() < max_element_depth) return;
    const DomIndex closed = current_node();
    pop_open();
    // An active formatting element off the stack is one the page closed, and is reopened
    // before the next text. One the depth limit closed must not be: on a page of endless
    // distinct bold tags, every text would reopen hundreds of them and take gigabytes.
    if (is_formatting(closed)) remove_formatting_element(closed);
    if (is_html_one_of(closed, {Tag::Applet, Tag::Marquee, Tag::Object, Tag::Template, Tag::Td, Tag::Th,
                                Tag::Caption})) {
      clear_formatting_to_last_marker();
    }
    if (is_html(closed, Tag::Template) && !template_modes_.empty()) template_modes_.pop_back();
    if (is_html_one_of(closed, {Tag::Table, Tag::Tbody, Tag::Thead, Tag::Tfoot, Tag::Tr, Tag::Td, Tag::Th,
                                Tag::Caption, Tag::Colgroup, Tag::Template, Tag::Frameset})) {
      reset_insertion_mode();
    }
  }

  DomIndex insert_created_element(DomIndex element) {
    make_room_on_stack();
    const Place place = insertion_place();
    dom_.insert(place.parent, element, place.before);
    push_open(element);
    select_contents_.element_inserted(element);
    return element;
  }

  DomIndex insert_element(const Token& token, Namespace name_space = Namespace::Html) {
    return insert_created_element(create_element_for(token, name_space));
  }

  DomIndex insert_element_named(std::string_view name) { return insert_element(tag_token(TokenKind::StartTag, name)); }

  void insert_void_element(const Token& token) {
    insert_element(token);
    pop_open();
  }

  void insert_characters(std::string_view text) {
    if (text.empty()) return;
    const Place place = insertion_place();
    if (dom_[place.parent].kind == DomKind::Document) return;
    const DomIndex previous =
        place.before == no_dom_node ? dom_[place.parent].last_child : dom_[place.before].previous_sibling;
    if (previous != no_dom_node && dom_[previous].kind == DomKind::Text) {
      dom_.append_text(previous, text);
      return;
    }
    dom_.insert(place.parent, dom_.create_text(text), place.before);
  }

  void insert_comment(const Token& token) {
    const Place place = insertion_place();
    dom_.insert(place.parent, dom_.create_comment(token.data), place.before);
  }

  void append_comment_to(DomIndex parent, const Token& token) {
    dom_.insert(parent, dom_.create_comment(token.data), no_dom_node);
  }

  void parse_raw_text(const Token& token, TokenizerState state) {
    insert_element(token);
    tokenizer_.switch_to(state);
    tokenizer_.set_last_start_tag(token.name);
    original_mode_ = mode_;
    mode_ = Mode::Text;
  }

  void switch_tokenizer_for_context(DomIndex context) {
    const Tag tag = dom_[context].tag;
    const std::optional<TokenizerState> state = [&]() -> std::optional<TokenizerState> {
      switch (tag) {
        case Tag::Title:
        case Tag::Textarea: return TokenizerState::Rcdata;
        case Tag::Style:
        case Tag::Xmp:
        case Tag::Iframe:
        case Tag::Noembed:
        case Tag::Noframes: return TokenizerState::Rawtext;
        case Tag::Script: return TokenizerState::ScriptData;
        case Tag::Plaintext: return TokenizerState::Plaintext;
        default: return std::nullopt;
      }
    }();
    // No start tag has been seen, so no end tag is "appropriate": "</script>" in a script
    // fragment stays text.
    if (state) tokenizer_.switch_to(*state);
  }

  // --- Active formatting elements -----------------------------------------------------------

  static constexpr DomIndex marker = no_dom_node;

  void push_formatting_element(DomIndex element) {
    // Noah's Ark: at most three equal elements since the last marker.
    int equal = 0;
    std::optional<std::size_t> earliest_equal;
    std::size_t since_marker = formatting_.size();
    for (std::size_t i = formatting_.size(); i-- > 0 && formatting_[i] != marker;) {
      since_marker = i;
      if (same_name_and_attributes(formatting_[i], element)) {
        ++equal;
        earliest_equal = i;
      }
    }
    if (equal >= 3) {
      formatting_.erase(formatting_.begin() + static_cast<std::ptrdiff_t>(*earliest_equal));
    } else if (formatting_.size() - since_marker >= max_element_depth) {
      // No more can be open at once than elements can nest; forgetting the oldest keeps this
      // scan, and every later one, short on a page of endless distinct formatting elements.
      formatting_.erase(formatting_.begin() + static_cast<std::ptrdiff_t>(since_marker));
    }
    formatting_.push_back(element);
  }

  bool same_name_and_attributes(DomIndex a, DomIndex b) const {
    if (dom_[a].name() != dom_[b].name() || dom_[a].name_space != dom_[b].name_space) return false;
    const auto attributes_a = dom_.attributes(a);
    const auto attributes_b = dom_.attributes(b);
    if (attributes_a.size() != attributes_b.size()) return false;
    return std::all_of(attributes_a.begin(), attributes_a.end(), [&](const Attribute& attribute) {
      return std::any_of(attributes_b.begin(), attributes_b.end(), [&](const Attribute& other) {
        return other.name == attribute.name && other.value == attribute.value;
      });
    });
  }

  std::optional<std::size_t> formatting_position(DomIndex element) const {
    for (std::size_t i = formatting_.size(); i-- > 0;) {
      if (formatting_[i] == element) return i;
    }
    return std::nullopt;
  }

  void remove_formatting_element(DomIndex element) {
    if (const auto position = formatting_position(element)) {
      formatting_.erase(formatting_.begin() + static_cast<std::ptrdiff_t>(*position));
    }
  }

  // The last formatting element named `tag` since the last marker.
  DomIndex last_formatting_element(Tag tag) const {
    for (std::size_t i = formatting_.size(); i-- > 0 && formatting_[i] != marker;) {
      if (is_html(formatting_[i], tag)) return formatting_[i];
    }
    return no_dom_node;
  }

  // Reopens, outermost first, the formatting elements the page closed since the last entry
  // still open. Those the depth limit leaves no room for stay closed (making room would close
  // the ones just reopened, and a cell or table below them with them), and so do those past
  // the page's allowance of copies.
  void reconstruct_active_formatting_elements() {
    std::size_t entry = formatting_.size();
    while (entry > 0 && formatting_[entry - 1] != marker && !is_open(formatting_[entry - 1])) --entry;
    if (entry == formatting_.size()) return;
    const std::size_t room = open_.size() < max_element_depth ? max_element_depth - open_.size() : 0;
    const std::size_t end = entry + copies_.take_up_to(std::min(formatting_.size() - entry, room));
    for (; entry < end; ++entry) {
      formatting_[entry] = insert_created_element(dom_.clone_element(formatting_[entry]));
    }
    formatting_.erase(formatting_.begin() + static_cast<std::ptrdiff_t>(end), formatting_.end());
  }

  void clear_formatting_to_last_marker() {
    while (!formatting_.empty()) {
      const DomIndex entry = formatting_.back();
      formatting_.pop_back();
      if (entry == marker) return;
    }
  }

  // Returns false when the end tag is to be handled as "any other end tag".
  bool adoption_agency(const Token& token) {
    const Tag subject = tag_from_name(token.name);
    const DomIndex current = current_node();
    if (is_html(current, subject) && !formatting_position(current)) {
      pop_open();
      return true;
    }
    for (int outer = 0; outer < 8; ++outer) {
      const DomIndex formatting_element = last_formatting_element(subject);
      if (formatting_element == no_dom_node) return false;
      if (!is_open(formatting_element)) {
        remove_formatting_element(formatting_element);
        return true;
      }
      if (!node_in_scope(formatting_element)) return true;
      const std::size_t formatting_index = position_in_stack(formatting_element);
      std::optional<std::size_t> furthest_index;
      for (std::size_t i = formatting_index + 1; i < open_.size(); ++i) {
        if (is_special(open_[i])) {
          furthest_index = i;
          break;
        }
      }
      // Past the page's allowance of copies, the formatting element ends where it stands, as
      // one with no special element inside it does.
      if (!furthest_index || !copies_.take(max_copies_per_adoption)) {
        pop_until_node(formatting_element);
        remove_formatting_element(formatting_element);
        return true;
      }
      adopt(formatting_element, formatting_index, *furthest_index);
    }
    return true;
  }

  // Three clones of the formatting elements between it and the furthest block, and one of
  // the formatting element.
  static constexpr std::size_t max_copies_per_adoption = 4;

  void adopt(DomIndex formatting_element, std::size_t formatting_index, std::size_t furthest_index) {
    const DomIndex furthest_block = open_[furthest_index];
    const DomIndex common_ancestor = open_[formatting_index - 1];
    std::size_t bookmark = *formatting_position(formatting_element);
    DomIndex last_node = furthest_block;
    std::size_t node_index = furthest_index;
    for (int inner = 1;; ++inner) {
      const DomIndex node = open_[--node_index];
      if (node == formatting_element) break;
      std::optional<std::size_t> node_entry = formatting_position(node);
      if (inner > 3 && node_entry) {
        formatting_.erase(formatting_.begin() + static_cast<std::ptrdiff_t>(*node_entry));
        if (*node_entry < bookmark) --bookmark;
        node_entry.reset();
      }
      if (!node_entry) {
        open_.erase(open_.begin() + static_cast<std::ptrdiff_t>(node_index));
        mark_open(node, false);
        continue;
      }
      const DomIndex clone = dom_.clone_element(node);
      formatting_[*node_entry] = clone;
      open_[node_index] = clone;
      mark_open(node, false);
      mark_open(clone, true);
      if (last_node == furthest_block) bookmark = *node_entry + 1;
      dom_.detach(last_node);
      dom_.insert(clone, last_node, no_dom_node);
      last_node = clone;
    }
    dom_.detach(last_node);
    const Place place = appropriate_place(common_ancestor);
    dom_.insert(place.parent, last_node, place.before);

    const DomIndex adopted = dom_.clone_element(formatting_element);
    dom_.move_children(furthest_block, adopted);
    dom_.insert(furthest_block, adopted, no_dom_node);

    const std::size_t old_entry = *formatting_position(formatting_element);
    formatting_.erase(formatting_.begin() + static_cast<std::ptrdiff_t>(old_entry));
    if (old_entry < bookmark) --bookmark;
    formatting_.insert(formatting_.begin() + static_cast<std::ptrdiff_t>(bookmark), adopted);

    remove_from_stack(formatting_element);
    const std::size_t below_furthest = position_in_stack(furthest_block) + 1;
    open_.insert(open_.begin() + static_cast<std::ptrdiff_t>(below_furthest), adopted);
    mark_open(adopted, true);
  }

  // --- Resetting the insertion mode --------------------------------------------------------

  void reset_insertion_mode() {
    for (std::size_t i = open_.size(); i-- > 0;) {
      const bool last = i == 0;
      const DomIndex node = last && context_ != no_dom_node ? context_ : open_[i];
      if (dom_[node].name_space != Namespace::Html) {
        if (last) break;
        continue;
      }
      switch (dom_[node].tag) {
        case Tag::Td:
        case Tag::Th:
          if (!last) return set_mode(Mode::InCell);
          break;
        case Tag::Tr: return set_mode(Mode::InRow);
        case Tag::Tbody:
        case Tag::Thead:
        case Tag::Tfoot: return set_mode(Mode::InTableBody);
        case Tag::Caption: return set_mode(Mode::InCaption);
        case Tag::Colgroup: return set_mode(Mode::InColumnGroup);
        case Tag::Table: return set_mode(Mode::InTable);
        case Tag::Template: return set_mode(template_modes_.empty() ? Mode::InBody : template_modes_.back());
        case Tag::Head:
          if (!last) return set_mode(Mode::InHead);
          break;
        case Tag::Body: return set_mode(Mode::InBody);
        case Tag::Frameset: return set_mode(Mode::InFrameset);
        case Tag::Html: return set_mode(head_ == no_dom_node ? Mode::BeforeHead : Mode::AfterHead);
        default: break;
      }
      if (last) break;
    }
    mode_ = Mode::InBody;
  }

  void set_mode(Mode mode) { mode_ = mode; }

  // --- Insertion modes ----------------------------------------------------------------

  void initial(const Token& token) {
    if (split_characters(token, [](std::string_view) {}, [&](const Token& rest) { initial_anything_else(rest); })) {
      return;
    }
    switch (token.kind) {
      case TokenKind::Comment: return append_comment_to(document_, token);
      case TokenKind::Doctype: {
        const DomIndex doctype = dom_.create_doctype(
            {token.has_name ? std::string_view(token.name) : std::string_view(), token.public_identifier,
             token.system_identifier});
        dom_.insert(document_, doctype, no_dom_node);
        document_mode_ = document_mode_for(token);
        mode_ = Mode::BeforeHtml;
        return;
      }
      default: return initial_anything_else(token);
    }
  }

  void initial_anything_else(const Token& token) {
    document_mode_ = DocumentMode::Quirks;
    reprocess_in(Mode::BeforeHtml, token);
  }

  void before_html(const Token& token) {
    if (split_characters(token, [](std::string_view) {}, [&](const Token& rest) { before_html_anything_else(rest); })) {
      return;
    }
    if (token.kind == TokenKind::Doctype) return;
    if (token.kind == TokenKind::Comment) return append_comment_to(document_, token);
    if (is_start(token, {"html"})) {
      const DomIndex html = create_element_for(token, Namespace::Html);
      dom_.insert(document_, html, no_dom_node);
      push_open(html);
      mode_ = Mode::BeforeHead;
      return;
    }
    if (token.kind == TokenKind::EndTag && !is_end(token, {"head", "body", "html", "br"})) return;
    before_html_anything_else(token);
  }

  void before_html_anything_else(const Token& token) {
    const DomIndex html = dom_.create_element(Namespace::Html, "html", {});
    dom_.insert(document_, html, no_dom_node);
    push_open(html);
    reprocess_in(Mode::BeforeHead, token);
  }

  void before_head(const Token& token) {
    if (split_characters(token, [](std::string_view) {}, [&](const Token& rest) { before_head_anything_else(rest); })) {
      return;
    }
    if (token.kind == TokenKind::Comment) return insert_comment(token);
    if (token.kind == TokenKind::Doctype) return;
    if (is_start(token, {"html"})) return in_body(token);
    if (is_start(token, {"head"})) {
      head_ = insert_element(token);
      mode_ = Mode::InHead;
      return;
    }
    if (token.kind == TokenKind::EndTag && !is_end(token, {"head", "body", "html", "br"})) return;
    before_head_anything_else(token);
  }

  void before_head_anything_else(const Token& token) {
    head_ = insert_element_named("head");
    reprocess_in(Mode::InHead, token);
  }

  void in_head(const Token& token) {
    if (split_characters(token, [&](std::string_view blank) { insert_characters(blank); },
                         [&](const Token& rest) { in_head_anything_else(rest); })) {
      return;
    }
    switch (token.kind) {
      case TokenKind::Comment: return insert_comment(token);
      case TokenKind::Doctype: return;
      case TokenKind::StartTag: return in_head_start_tag(token);
      case TokenKind::EndTag: return in_head_end_tag(token);
      default: return in_head_anything_else(token);
    }
  }

  void in_head_start_tag(const Token& token) {
    switch (tag_from_name(token.name)) {
      case Tag::Html: return in_body(token);
      case Tag::Base:
      case Tag::Basefont:
      case Tag::Bgsound:
      case Tag::Link:
      case Tag::Meta: return insert_void_element(token);
      case Tag::Title: return parse_raw_text(token, TokenizerState::Rcdata);
      case Tag::Noscript:
        insert_element(token);
        mode_ = Mode::InHeadNoscript;
        return;
      case Tag::Noframes:
      case Tag::Style: return parse_raw_text(token, TokenizerState::Rawtext);
      case Tag::Script: return parse_raw_text(token, TokenizerState::ScriptData);
      case Tag::Template:
        insert_element(token);
        formatting_.push_back(marker);
        frameset_ok_ = false;
        mode_ = Mode::InTemplate;
        template_modes_.push_back(Mode::InTemplate);
        return;
      case Tag::Head: return;
      default: return in_head_anything_else(token);
    }
  }

  void in_head_end_tag(const Token& token) {
    switch (tag_from_name(token.name)) {
      case Tag::Head:
        pop_open();
        mode_ = Mode::AfterHead;
        return;
      case Tag::Body:
      case Tag::Html:
      case Tag::Br: return in_head_anything_else(token);
      case Tag::Template: return end_template();
      default: return;
    }
  }

  void end_template() {
    if (!has_open(Tag::Template)) return;
    generate_all_implied_end_tags_thoroughly();
    pop_until(Tag::Template);
    clear_formatting_to_last_marker();
    template_modes_.pop_back();
    reset_insertion_mode();
  }

  void in_head_anything_else(const Token& token) {
    pop_open();
    reprocess_in(Mode::AfterHead, token);
  }

  void in_head_noscript(const Token& token) {
    if (split_characters(token, [&](std::string_view blank) { insert_characters(blank); },
                         [&](const Token& rest) { in_head_noscript_anything_else(rest); })) {
      return;
    }
    if (token.kind == TokenKind::Doctype) return;
    if (is_start(token, {"html"})) return in_body(token);
    if (is_end(token, {"noscript"})) {
      pop_open();
      mode_ = Mode::InHead;
      return;
    }
    if (token.kind == TokenKind::Comment ||
        is_start(token, {"basefont", "bgsound", "link", "meta", "noframes", "style"})) {
      return in_head(token);
    }
    if (is_start(token, {"head", "noscript"}) || (token.kind == TokenKind::EndTag && !is_end(token, {"br"}))) return;
    in_head_noscript_anything_else(token);
  }

  void in_head_noscript_anything_else(const Token& token) {
    pop_open();
    reprocess_in(Mode::InHead, token);
  }

  void after_head(const Token& token) {
    if (split_characters(token, [&](std::string_view blank) { insert_characters(blank); },
                         [&](const Token& rest) { after_head_anything_else(rest); })) {
      return;
    }
    if (token.kind == TokenKind::Comment) return insert_comment(token);
    if (token.kind == TokenKind::Doctype) return;
    if (is_start(token, {"html"})) return in_body(token);
    if (is_start(token, {"body"})) {
      insert_element(token);
      frameset_ok_ = false;
      mode_ = Mode::InBody;
      return;
    }
    if (is_start(token, {"frameset"})) {
      insert_element(token);
      mode_ = Mode::InFrameset;
      return;
    }
    if (is_start(token,
                 {"base", "basefont", "bgsound", "link", "meta", "noframes", "script", "style", "template", "title"})) {
      push_open(head_);
      in_head(token);
      if (is_open(head_)) remove_from_stack(head_);
      return;
    }
    if (is_end(token, {"template"})) return in_head(token);
    if (is_start(token, {"head"}) || (token.kind == TokenKind::EndTag && !is_end(token, {"body", "html", "br"}))) {
      return;
    }
    after_head_anything_else(token);
  }

  void after_head_anything_else(const Token& token) {
    insert_element_named("body");
    reprocess_in(Mode::InBody, token);
  }

  void text(const Token& token) {
    switch (token.kind) {
      case TokenKind::Characters: return insert_characters(token.data);
      case TokenKind::EndOfFile:
        pop_open();
        return reprocess_in(original_mode_, token);
      case TokenKind::EndTag:
        pop_open();
        mode_ = original_mode_;
        return;
      default: return;
    }
  }

  // --- In body ----------------------------------------------------------------------------

  void in_body(const Token& token) {
    switch (token.kind) {
      case TokenKind::Characters: return in_body_characters(token.data);
      case TokenKind::Comment: return insert_comment(token);
      case TokenKind::Doctype: return;
      case TokenKind::StartTag: return in_body_start_tag(token);
      case TokenKind::EndTag: return in_body_end_tag(token);
      case TokenKind::EndOfFile:
        if (!template_modes_.empty()) return in_template(token);
        return;
    }
  }

  void in_body_characters(std::string_view data) {
    if (data.find('\0') != std::string_view::npos) {
      std::string without_nul;
      std::copy_if(data.begin(), data.end(), std::back_inserter(without_nul), [](char c) { return c != '\0'; });
      if (!without_nul.empty()) in_body_characters(without_nul);
      return;
    }
    reconstruct_active_formatting_elements();
    insert_characters(data);
    if (!all_whitespace(data)) frameset_ok_ = false;
  }

  void in_body_start_tag(const Token& token) {
    const Tag tag = tag_from_name(token.name);
    switch (tag) {
      case Tag::Html:
        if (!has_open(Tag::Template)) dom_.add_missing_attributes(open_.front(), token.attributes);
        return;
      case Tag::Base:
      case Tag::Basefont:
      case Tag::Bgsound:
      case Tag::Link:
      case Tag::Meta:
      case Tag::Noframes:
      case Tag::Script:
      case Tag::Style:
      case Tag::Template:
      case Tag::Title: return in_head(token);
      case Tag::Body:
        if (open_.size() < 2 || !is_html(open_[1], Tag::Body) || has_open(Tag::Template)) return;
        frameset_ok_ = false;
        dom_.add_missing_attributes(open_[1], token.attributes);
        return;
      case Tag::Frameset: return in_body_frameset(token);
      case Tag::Address:
      case Tag::Article:
      case Tag::Aside:
      case Tag::Blockquote:
      case Tag::Center:
      case Tag::Details:
      case Tag::Dialog:
      case Tag::Dir:
      case Tag::Div:
      case Tag::Dl:
      case Tag::Fieldset:
      case Tag::Figcaption:
      case Tag::Figure:
      case Tag::Footer:
      case Tag::Header:
      case Tag::Hgroup:
      case Tag::Main:
      case Tag::Menu:
      case Tag::Nav:
      case Tag::Ol:
      case Tag::P:
      case Tag::Search:
      case Tag::Section:
      case Tag::Summary:
      case Tag::Ul:
        close_p_in_button_scope();
        insert_element(token);
        return;
      case Tag::H1:
      case Tag::H2:
      case Tag::H3:
      case Tag::H4:
      case Tag::H5:
      case Tag::H6:
        close_p_in_button_scope();
        if (is_html_one_of(current_node(), {Tag::H1, Tag::H2, Tag::H3, Tag::H4, Tag::H5, Tag::H6})) pop_open();
        insert_element(token);
        return;
      case Tag::Pre:
      case Tag::Listing:
        close_p_in_button_scope();
        insert_element(token);
        skip_next_newline_ = true;
        frameset_ok_ = false;
        return;
      case Tag::Form: return in_body_form(token);
      case Tag::Li: return in_body_list_item(token, {Tag::Li});
      case Tag::Dd:
      case Tag::Dt: return in_body_list_item(token, {Tag::Dd, Tag::Dt});
      case Tag::Plaintext:
        close_p_in_button_scope();
        insert_element(token);
        tokenizer_.switch_to(TokenizerState::Plaintext);
        return;
      case Tag::Button:
        if (in_scope(Tag::Button)) {
          generate_implied_end_tags();
          pop_until(Tag::Button);
        }
        reconstruct_active_formatting_elements();
        insert_element(token);
        frameset_ok_ = false;
        return;
      case Tag::A: return in_body_a(token);
      case Tag::B:
      case Tag::Big:
      case Tag::Code:
      case Tag::Em:
      case Tag::Font:
      case Tag::I:
      case Tag::S:
      case Tag::Small:
      case Tag::Strike:
      case Tag::Strong:
      case Tag::Tt:
      case Tag::U:
        reconstruct_active_formatting_elements();
        push_formatting_element(insert_element(token));
        return;
      case Tag::Nobr:
        reconstruct_active_formatting_elements();
        if (in_scope(Tag::Nobr)) {
          if (!adoption_agency(token)) in_body_any_other_end_tag(Tag::Nobr, token.name);
          reconstruct_active_formatting_elements();
        }
        push_formatting_element(insert_element(token));
        return;
      case Tag::Applet:
      case Tag::Marquee:
      case Tag::Object:
        reconstruct_active_formatting_elements();
        insert_element(token);
        formatting_.push_back(marker);
        frameset_ok_ = false;
        return;
      case Tag::Table:
        if (document_mode_ != DocumentMode::Quirks) close_p_in_button_scope();
        insert_element(token);
        frameset_ok_ = false;
        mode_ = Mode::InTable;
        return;
      case Tag::Area:
      case Tag::Br:
      case Tag::Embed:
      case Tag::Img:
      case Tag::Keygen:
      case Tag::Wbr:
        reconstruct_active_formatting_elements();
        insert_void_element(token);
        frameset_ok_ = false;
        return;
      case Tag::Input: return in_body_input(token);
      case Tag::Param:
      case Tag::Source:
      case Tag::Track: return insert_void_element(token);
      case Tag::Hr:
        close_p_in_button_scope();
        if (in_scope(Tag::Select)) generate_implied_end_tags();
        insert_void_element(token);
        frameset_ok_ = false;
        return;
      case Tag::Image: {
        Token image = token;
        image.name = "img";
        return in_body_start_tag(image);
      }
      case Tag::Textarea:
        insert_element(token);
        skip_next_newline_ = true;
        tokenizer_.switch_to(TokenizerState::Rcdata);
        tokenizer_.set_last_start_tag(token.name);
        original_mode_ = mode_;
        frameset_ok_ = false;
        mode_ = Mode::Text;
        return;
      case Tag::Xmp:
        close_p_in_button_scope();
        reconstruct_active_formatting_elements();
        frameset_ok_ = false;
        return parse_raw_text(token, TokenizerState::Rawtext);
      case Tag::Iframe:
        frameset_ok_ = false;
        return parse_raw_text(token, TokenizerState::Rawtext);
      case Tag::Noembed: return parse_raw_text(token, TokenizerState::Rawtext);
      case Tag::Select: return in_body_select(token);
      case Tag::Option:
        if (in_scope(Tag::Select)) {
          generate_implied_end_tags(Tag::Optgroup);
        } else if (is_html(current_node(), Tag::Option)) {
          pop_open();
        }
        reconstruct_active_formatting_elements();
        insert_element(token);
        return;
      case Tag::Optgroup:
        if (in_scope(Tag::Select)) {
          generate_implied_end_tags();
        } else if (is_html(current_node(), Tag::Option)) {
          pop_open();
        }
        reconstruct_active_formatting_elements();
        insert_element(token);
        return;
      case Tag::Rb:
      case Tag::Rtc:
        if (in_scope(Tag::Ruby)) generate_implied_end_tags();
        insert_element(token);
        return;
      case Tag::Rp:
      case Tag::Rt:
        if (in_scope(Tag::Ruby)) generate_implied_end_tags(Tag::Rtc);
        insert_element(token);
        return;
      case Tag::Math: return in_body_foreign_root(token, Namespace::MathMl);
      case Tag::Svg: return in_body_foreign_root(token, Namespace::Svg);
      case Tag::Caption:
      case Tag::Col:
      case Tag::Colgroup:
      case Tag::Frame:
      case Tag::Head:
      case Tag::Tbody:
      case Tag::Td:
      case Tag::Tfoot:
      case Tag::Th:
      case Tag::Thead:
      case Tag::Tr: return;
      default:
        reconstruct_active_formatting_elements();
        insert_element(token);
        return;
    }
  }

  void in_body_frameset(const Token& token) {
    if (open_.size() < 2 || !is_html(open_[1], Tag::Body) || !frameset_ok_) return;
    dom_.detach(open_[1]);
    while (open_.size() > 1) pop_open();
    insert_element(token);
    mode_ = Mode::InFrameset;
  }

  void in_body_form(const Token& token) {
    const bool in_template = has_open(Tag::Template);
    if (form_ != no_dom_node && !in_template) return;
    close_p_in_button_scope();
    const DomIndex form = insert_element(token);
    if (!in_template) form_ = form;
  }

  void in_body_list_item(const Token& token, std::initializer_list<Tag> closes) {
    frameset_ok_ = false;
    for (std::size_t i = open_.size(); i-- > 0;) {
      const DomIndex node = open_[i];
      if (is_html_one_of(node, closes)) {
        generate_implied_end_tags(dom_[node].tag);
        pop_until(dom_[node].tag);
        break;
      }
      if (is_special(node) && !is_html_one_of(node, {Tag::Address, Tag::Div, Tag::P})) break;
    }
    close_p_in_button_scope();
    insert_element(token);
  }

  void in_body_a(const Token& token) {
    if (const DomIndex open_a = last_formatting_element(Tag::A); open_a != no_dom_node) {
      if (!adoption_agency(tag_token(TokenKind::EndTag, "a"))) in_body_any_other_end_tag(Tag::A, "a");
      remove_formatting_element(open_a);
      if (is_open(open_a)) remove_from_stack(open_a);
    }
    reconstruct_active_formatting_elements();
    push_formatting_element(insert_element(token));
  }

  void in_body_input(const Token& token) {
    if (context_ != no_dom_node && is_html(context_, Tag::Select)) return;
    if (in_scope(Tag::Select)) pop_until(Tag::Select);
    reconstruct_active_formatting_elements();
    insert_void_element(token);
    const auto type = token_attribute(token, "type");
    if (!type || !ascii_equal_ignoring_case(*type, "hidden")) frameset_ok_ = false;
  }

  void in_body_select(const Token& token) {
    if (context_ != no_dom_node && is_html(context_, Tag::Select)) return;
    if (in_scope(Tag::Select)) {
      pop_until(Tag::Select);
      return;
    }
    reconstruct_active_formatting_elements();
    insert_element(token);
    frameset_ok_ = false;
  }

  void in_body_foreign_root(const Token& token, Namespace name_space) {
    reconstruct_active_formatting_elements();
    insert_element(token, name_space);
    if (token.self_closing) pop_open();
  }

  void in_body_end_tag(const Token& token) {
    const Tag tag = tag_from_name(token.name);
    switch (tag) {
      case Tag::Template: return in_head(token);
      case Tag::Body:
      case Tag::Html:
        if (!in_scope(Tag::Body)) return;
        mode_ = Mode::AfterBody;
        if (tag == Tag::Html) dispatch(token);
        return;
      case Tag::Address:
      case Tag::Article:
      case Tag::Aside:
      case Tag::Blockquote:
      case Tag::Button:
      case Tag::Center:
      case Tag::Details:
      case Tag::Dialog:
      case Tag::Dir:
      case Tag::Div:
      case Tag::Dl:
      case Tag::Fieldset:
      case Tag::Figcaption:
      case Tag::Figure:
      case Tag::Footer:
      case Tag::Header:
      case Tag::Hgroup:
      case Tag::Listing:
      case Tag::Main:
      case Tag::Menu:
      case Tag::Nav:
      case Tag::Ol:
      case Tag::Pre:
      case Tag::Search:
      case Tag::Section:
      case Tag::Summary:
      case Tag::Ul:
      case Tag::Select:
        if (!in_scope(tag)) return;
        if (tag != Tag::Select) generate_implied_end_tags();
        pop_until(tag);
        return;
      case Tag::Form: return in_body_end_form();
      case Tag::P:
        if (!in_scope(Tag::P, Scope::Button)) insert_element_named("p");
        close_p_element();
        return;
      case Tag::Li:
        if (!in_scope(Tag::Li, Scope::ListItem)) return;
        generate_implied_end_tags(Tag::Li);
        pop_until(Tag::Li);
        return;
      case Tag::Dd:
      case Tag::Dt:
        if (!in_scope(tag)) return;
        generate_implied_end_tags(tag);
        pop_until(tag);
        return;
      case Tag::H1:
      case Tag::H2:
      case Tag::H3:
      case Tag::H4:
      case Tag::H5:
      case Tag::H6:
        if (!heading_in_scope()) return;
        generate_implied_end_tags();
        pop_until_one_of({Tag::H1, Tag::H2, Tag::H3, Tag::H4, Tag::H5, Tag::H6});
        return;
      case Tag::A:
      case Tag::B:
      case Tag::Big:
      case Tag::Code:
      case Tag::Em:
      case Tag::Font:
      case Tag::I:
      case Tag::Nobr:
      case Tag::S:
      case Tag::Small:
      case Tag::Strike:
      case Tag::Strong:
      case Tag::Tt:
      case Tag::U:
        if (!adoption_agency(token)) in_body_any_other_end_tag(tag, token.name);
        return;
      case Tag::Applet:
      case Tag::Marquee:
      case Tag::Object:
        if (!in_scope(tag)) return;
        generate_implied_end_tags();
        pop_until(tag);
        clear_formatting_to_last_marker();
        return;
      case Tag::Br: {
        Token br = tag_token(TokenKind::StartTag, "br");
        return in_body_start_tag(br);
      }
      default: return in_body_any_other_end_tag(tag, token.name);
    }
  }

  void in_body_end_form() {
    if (has_open(Tag::Template)) {
      if (!in_scope(Tag::Form)) return;
      generate_implied_end_tags();
      pop_until(Tag::Form);
      return;
    }
    const DomIndex form = form_;
    form_ = no_dom_node;
    if (form == no_dom_node || !node_in_scope(form)) return;
    generate_implied_end_tags();
    remove_from_stack(form);
  }

  void in_body_any_other_end_tag(Tag tag, std::string_view name) {
    for (std::size_t i = open_.size(); i-- > 0;) {
      const DomIndex node = open_[i];
      if (dom_[node].name_space == Namespace::Html && dom_[node].tag == tag && dom_[node].name() == name) {
        generate_implied_end_tags(tag);
        pop_until_node(node);
        return;
      }
      if (is_special(node)) return;
    }
  }

  // --- Tables -------------------------------------------------------------------------------

  void clear_stack_back_to(std::initializer_list<Tag> context) {
    while (!is_html_one_of(current_node(), context)) pop_open();
  }

  void clear_stack_back_to_table_context() { clear_stack_back_to({Tag::Table, Tag::Template, Tag::Html}); }

  void clear_stack_back_to_table_body_context() {
    clear_stack_back_to({Tag::Tbody, Tag::Tfoot, Tag::Thead, Tag::Template, Tag::Html});
  }

  void clear_stack_back_to_table_row_context() { clear_stack_back_to({Tag::Tr, Tag::Template, Tag::Html}); }

  void in_table(const Token& token) {
    switch (token.kind) {
      case TokenKind::Characters:
        if (is_html_one_of(current_node(), {Tag::Table, Tag::Tbody, Tag::Template, Tag::Tfoot, Tag::Thead, Tag::Tr})) {
          pending_table_text_.clear();
          original_mode_ = mode_;
          return reprocess_in(Mode::InTableText, token);
        }
        return in_table_anything_else(token);
      case TokenKind::Comment: return insert_comment(token);
      case TokenKind::Doctype: return;
      case TokenKind::StartTag: return in_table_start_tag(token);
      case TokenKind::EndTag: return in_table_end_tag(token);
      case TokenKind::EndOfFile: return in_body(token);
    }
  }

  void in_table_start_tag(const Token& token) {
    switch (tag_from_name(token.name)) {
      case Tag::Caption:
        clear_stack_back_to_table_context();
        formatting_.push_back(marker);
        insert_element(token);
        mode_ = Mode::InCaption;
        return;
      case Tag::Colgroup:
        clear_stack_back_to_table_context();
        insert_element(token);
        mode_ = Mode::InColumnGroup;
        return;
      case Tag::Col:
        clear_stack_back_to_table_context();
        insert_element_named("colgroup");
        return reprocess_in(Mode::InColumnGroup, token);
      case Tag::Tbody:
      case Tag::Tfoot:
      case Tag::Thead:
        clear_stack_back_to_table_context();
        insert_element(token);
        mode_ = Mode::InTableBody;
        return;
      case Tag::Td:
      case Tag::Th:
      case Tag::Tr:
        clear_stack_back_to_table_context();
        insert_element_named("tbody");
        return reprocess_in(Mode::InTableBody, token);
      case Tag::Table:
        if (!in_scope(Tag::Table, Scope::Table)) return;
        pop_until(Tag::Table);
        reset_insertion_mode();
        return dispatch(token);
      case Tag::Style:
      case Tag::Script:
      case Tag::Template: return in_head(token);
      case Tag::Input: {
        const auto type = token_attribute(token, "type");
        if (!type || !ascii_equal_ignoring_case(*type, "hidden")) return in_table_anything_else(token);
        return insert_void_element(token);
      }
      case Tag::Form:
        if (has_open(Tag::Template) || form_ != no_dom_node) return;
        form_ = insert_element(token);
        pop_open();
        return;
      default: return in_table_anything_else(token);
    }
  }

  void in_table_end_tag(const Token& token) {
    switch (tag_from_name(token.name)) {
      case Tag::Table:
        if (!in_scope(Tag::Table, Scope::Table)) return;
        pop_until(Tag::Table);
        reset_insertion_mode();
        return;
      case Tag::Body:
      case Tag::Caption:
      case Tag::Col:
      case Tag::Colgroup:
      case Tag::Html:
      case Tag::Tbody:
      case Tag::Td:
      case Tag::Tfoot:
      case Tag::Th:
      case Tag::Thead:
      case Tag::Tr: return;
      case Tag::Template: return in_head(token);
      default: return in_table_anything_else(token);
    }
  }

  void in_table_anything_else(const Token& token) {
    foster_parenting_ = true;
    in_body(token);
    foster_parenting_ = false;
  }

  void in_table_text(const Token& token) {
    if (token.kind == TokenKind::Characters) {
      for (const char c : token.data) {
        if (c != '\0') pending_table_text_ += c;
      }
      return;
    }
    if (!all_whitespace(pending_table_text_)) {
      in_table_anything_else(characters_token(pending_table_text_));
    } else {
      insert_characters(pending_table_text_);
    }
    pending_table_text_.clear();
    reprocess_in(original_mode_, token);
  }

  void in_caption(const Token& token) {
    const bool ends_caption =
        is_start(token, {"caption", "col", "colgroup", "tbody", "td", "tfoot", "th", "thead", "tr"}) ||
        is_end(token, {"table"});
    if (is_end(token, {"caption"}) || ends_caption) {
      if (!in_scope(Tag::Caption, Scope::Table)) return;
      generate_implied_end_tags();
      pop_until(Tag::Caption);
      clear_formatting_to_last_marker();
      mode_ = Mode::InTable;
      if (ends_caption) dispatch(token);
      return;
    }
    if (is_end(token, {"body", "col", "colgroup", "html", "tbody", "td", "tfoot", "th", "thead", "tr"})) return;
    in_body(token);
  }

  void in_column_group(const Token& token) {
    if (split_characters(token, [&](std::string_view blank) { insert_characters(blank); },
                         [&](const Token& rest) { in_column_group_anything_else(rest); })) {
      return;
    }
    if (token.kind == TokenKind::Comment) return insert_comment(token);
    if (token.kind == TokenKind::Doctype) return;
    if (is_start(token, {"html"})) return in_body(token);
    if (is_start(token, {"col"})) return insert_void_element(token);
    if (is_end(token, {"colgroup"})) {
      if (!is_html(current_node(), Tag::Colgroup)) return;
      pop_open();
      mode_ = Mode::InTable;
      return;
    }
    if (is_end(token, {"col"})) return;
    if (is_start(token, {"template"}) || is_end(token, {"template"})) return in_head(token);
    if (token.kind == TokenKind::EndOfFile) return in_body(token);
    in_column_group_anything_else(token);
  }

  void in_column_group_anything_else(const Token& token) {
    if (!is_html(current_node(), Tag::Colgroup)) return;
    pop_open();
    reprocess_in(Mode::InTable, token);
  }

  void in_table_body(const Token& token) {
    if (is_start(token, {"tr"})) {
      clear_stack_back_to_table_body_context();
      insert_element(token);
      mode_ = Mode::InRow;
      return;
    }
    if (is_start(token, {"th", "td"})) {
      clear_stack_back_to_table_body_context();
      insert_element_named("tr");
      return reprocess_in(Mode::InRow, token);
    }
    if (is_end(token, {"tbody", "tfoot", "thead"})) {
      if (!in_scope(tag_from_name(token.name), Scope::Table)) return;
      clear_stack_back_to_table_body_context();
      pop_open();
      mode_ = Mode::InTable;
      return;
    }
    if (is_start(token, {"caption", "col", "colgroup", "tbody", "tfoot", "thead"}) || is_end(token, {"table"})) {
      if (!in_scope(Tag::Tbody, Scope::Table) && !in_scope(Tag::Thead, Scope::Table) &&
          !in_scope(Tag::Tfoot, Scope::Table)) {
        return;
      }
      clear_stack_back_to_table_body_context();
      pop_open();
      return reprocess_in(Mode::InTable, token);
    }
    if (is_end(token, {"body", "caption", "col", "colgroup", "html", "td", "th", "tr"})) return;
    in_table(token);
  }

  void in_row(const Token& token) {
    if (is_start(token, {"th", "td"})) {
      clear_stack_back_to_table_row_context();
      insert_element(token);
      mode_ = Mode::InCell;
      formatting_.push_back(marker);
      return;
    }
    if (is_end(token, {"tr"})) {
      if (!in_scope(Tag::Tr, Scope::Table)) return;
      clear_stack_back_to_table_row_context();
      pop_open();
      mode_ = Mode::InTableBody;
      return;
    }
    const bool ends_row = is_start(token, {"caption", "col", "colgroup", "tbody", "tfoot", "thead", "tr"}) ||
                          is_end(token, {"table"});
    if (ends_row || is_end(token, {"tbody", "tfoot", "thead"})) {
      if (!ends_row && !in_scope(tag_from_name(token.name), Scope::Table)) return;
      if (!in_scope(Tag::Tr, Scope::Table)) return;
      clear_stack_back_to_table_row_context();
      pop_open();
      return reprocess_in(Mode::InTableBody, token);
    }
    if (is_end(token, {"body", "caption", "col", "colgroup", "html", "td", "th"})) return;
    in_table(token);
  }

  void close_cell() {
    generate_implied_end_tags();
    pop_until_one_of({Tag::Td, Tag::Th});
    clear_formatting_to_last_marker();
    mode_ = Mode::InRow;
  }

  void in_cell(const Token& token) {
    if (is_end(token, {"td", "th"})) {
      const Tag tag = tag_from_name(token.name);
      if (!in_scope(tag, Scope::Table)) return;
      generate_implied_end_tags();
      pop_until(tag);
      clear_formatting_to_last_marker();
      mode_ = Mode::InRow;
      return;
    }
    if (is_start(token, {"caption", "col", "colgroup", "tbody", "td", "tfoot", "th", "thead", "tr"})) {
      if (!in_scope(Tag::Td, Scope::Table) && !in_scope(Tag::Th, Scope::Table)) return;
      close_cell();
      return dispatch(token);
    }
    if (is_end(token, {"body", "caption", "col", "colgroup", "html"})) return;
    if (is_end(token, {"table", "tbody", "tfoot", "thead", "tr"})) {
      if (!in_scope(tag_from_name(token.name), Scope::Table)) return;
      close_cell();
      return dispatch(token);
    }
    in_body(token);
  }

  // --- Templates, frames and the end of the page ---------------------------------------

  void in_template(const Token& token) {
    switch (token.kind) {
      case TokenKind::Characters:
      case TokenKind::Comment:
      case TokenKind::Doctype: return in_body(token);
      case TokenKind::EndTag:
        if (token.name == "template") return in_head(token);
        return;
      case TokenKind::EndOfFile:
        if (!has_open(Tag::Template)) return;
        pop_until(Tag::Template);
        clear_formatting_to_last_marker();
        template_modes_.pop_back();
        reset_insertion_mode();
        return dispatch(token);
      case TokenKind::StartTag: break;
    }
    const Mode next = [&] {
      switch (tag_from_name(token.name)) {
        case Tag::Base:
        case Tag::Basefont:
        case Tag::Bgsound:
        case Tag::Link:
        case Tag::Meta:
        case Tag::Noframes:
        case Tag::Script:
        case Tag::Style:
        case Tag::Template:
        case Tag::Title: return Mode::InHead;
        case Tag::Caption:
        case Tag::Colgroup:
        case Tag::Tbody:
        case Tag::Tfoot:
        case Tag::Thead: return Mode::InTable;
        case Tag::Col: return Mode::InColumnGroup;
        case Tag::Tr: return Mode::InTableBody;
        case Tag::Td:
        case Tag::Th: return Mode::InRow;
        default: return Mode::InBody;
      }
    }();
    if (next == Mode::InHead) return in_head(token);
    template_modes_.back() = next;
    reprocess_in(next, token);
  }

  void after_body(const Token& token) {
    if (token.kind == TokenKind::Characters) {
      if (all_whitespace(token.data)) return in_body(token);
      return reprocess_in(Mode::InBody, token);
    }
    if (token.kind == TokenKind::Comment) return append_comment_to(open_.front(), token);
    if (token.kind == TokenKind::Doctype) return;
    if (is_start(token, {"html"})) return in_body(token);
    if (is_end(token, {"html"})) {
      if (context_ == no_dom_node) mode_ = Mode::AfterAfterBody;
      return;
    }
    if (token.kind == TokenKind::EndOfFile) return;
    reprocess_in(Mode::InBody, token);
  }

  void frameset_characters(const Token& token) {
    const std::string kept = only_whitespace(token.data);
    insert_characters(kept);
  }

  void in_frameset(const Token& token) {
    if (token.kind == TokenKind::Characters) return frameset_characters(token);
    if (token.kind == TokenKind::Comment) return insert_comment(token);
    if (is_start(token, {"html"})) return in_body(token);
    if (is_start(token, {"frameset"})) {
      insert_element(token);
      return;
    }
    if (is_end(token, {"frameset"})) {
      if (open_.size() == 1 && is_html(current_node(), Tag::Html)) return;
      pop_open();
      if (context_ == no_dom_node && !is_html(current_node(), Tag::Frameset)) mode_ = Mode::AfterFrameset;
      return;
    }
    if (is_start(token, {"frame"})) return insert_void_element(token);
    if (is_start(token, {"noframes"})) return in_head(token);
  }

  void after_frameset(const Token& token) {
    if (token.kind == TokenKind::Characters) return frameset_characters(token);
    if (token.kind == TokenKind::Comment) return insert_comment(token);
    if (is_start(token, {"html"})) return in_body(token);
    if (is_end(token, {"html"})) {
      mode_ = Mode::AfterAfterFrameset;
      return;
    }
    if (is_start(token, {"noframes"})) return in_head(token);
  }

  void after_after_body(const Token& token) {
    if (token.kind == TokenKind::Comment) return append_comment_to(document_, token);
    if (token.kind == TokenKind::Doctype || is_start(token, {"html"})) return in_body(token);
    if (token.kind == TokenKind::Characters) {
      if (all_whitespace(token.data)) return in_body(token);
      return reprocess_in(Mode::InBody, token);
    }
    if (token.kind == TokenKind::EndOfFile) return;
    reprocess_in(Mode::InBody, token);
  }

  void after_after_frameset(const Token& token) {
    if (token.kind == TokenKind::Comment) return append_comment_to(document_, token);
    if (token.kind == TokenKind::Doctype || is_start(token, {"html"})) return in_body(token);
    if (token.kind == TokenKind::Characters) {
      const std::string kept = only_whitespace(token.data);
      if (!kept.empty()) in_body(characters_token(kept));
      return;
    }
    if (is_start(token, {"noframes"})) return in_head(token);
  }

  // --- Foreign content --------------------------------------------------------------------

  void in_foreign_content(const Token& token) {
    switch (token.kind) {
      case TokenKind::Characters: return foreign_characters(token.data);
      case TokenKind::Comment: return insert_comment(token);
      case TokenKind::Doctype: return;
      case TokenKind::StartTag:
        if (breaks_out_of_foreign_content(token)) return break_out_of_foreign_content(token);
        return foreign_start_tag(token);
      case TokenKind::EndTag:
        if (breaks_out_of_foreign_content(token)) return break_out_of_foreign_content(token);
        return foreign_end_tag(token);
      case TokenKind::EndOfFile: return;
    }
  }

  void foreign_characters(std::string_view data) {
    // A U+0000 shows as U+FFFD but does not count as text that makes a frameset too late.
    if (std::any_of(data.begin(), data.end(), [](char c) { return !is_whitespace(c) && c != '\0'; })) {
      frameset_ok_ = false;
    }
    if (data.find('\0') == std::string_view::npos) return insert_characters(data);
    std::string replaced;
    for (const char c : data) {
      if (c == '\0') {
        replaced += "\xEF\xBF\xBD";
      } else {
        replaced += c;
      }
    }
    insert_characters(replaced);
  }

  void break_out_of_foreign_content(const Token& token) {
    while (!open_.empty() && is_foreign(current_node()) && !is_mathml_text_integration_point(current_node()) &&
           !is_html_integration_point(current_node())) {
      pop_open();
    }
    process(mode_, token);
  }

  void foreign_start_tag(const Token& token) {
    const Namespace name_space = dom_[adjusted_current_node()].name_space;
    insert_element(token, name_space);
    if (token.self_closing) pop_open();
  }

  void foreign_end_tag(const Token& token) {
    for (std::size_t i = open_.size(); i-- > 0;) {
      const DomIndex node = open_[i];
      if (i == 0) return;
      if (dom_[node].name() == token.name) {
        pop_until_node(node);
        return;
      }
      if (!is_foreign(open_[i - 1])) return process(mode_, token);
    }
  }

  Dom& dom_;
  CopyAllowance copies_;
  SelectedContent select_contents_{dom_, copies_};
  Tokenizer tokenizer_;
  DomIndex document_ = no_dom_node;
  DomIndex context_ = no_dom_node;
  DomIndex head_ = no_dom_node;
  DomIndex form_ = no_dom_node;
  std::vector<DomIndex> open_;
  std::vector<bool> on_stack_;
  std::array<int, 256> open_html_tags_{};
  std::vector<DomIndex> formatting_;
  std::vector<Mode> template_modes_;
  Mode mode_ = Mode::Initial;
  Mode original_mode_ = Mode::Initial;
  DocumentMode document_mode_ = DocumentMode::NoQuirks;
  std::string pending_table_text_;
  bool frameset_ok_ = true;
  bool foster_parenting_ = false;
  bool skip_next_newline_ = false;
};

}  // namespace

ParsedHtml parse_html(std::string_view utf8, Dom& dom) { return TreeBuilder(utf8, dom).parse_document(); }

ParsedHtml parse_html_fragment(std::string_view utf8, const FragmentContext& context, Dom& dom) {
  return TreeBuilder(utf8, dom).parse_fragment(context);
}

}  // namespace tavrell_downloader::web::html
