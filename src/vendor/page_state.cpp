#include "vendor/page_state.hpp"

#include "vendor/constant_selector.hpp"
#include "web/html/document.hpp"
#include "web/html/select.hpp"
#include "web/html/text.hpp"

#include <algorithm>

namespace tavrell_downloader::vendor {
namespace {

namespace html = web::html;

// The portal's vocabulary, matched exactly as the portal writes it ("waring-text" is the
// portal's own spelling).
constexpr std::string_view warning_items_selector =
    ".warning-msg-box .waring-text .warning-items .warning-item";
constexpr std::string_view rejection_text =
    "Es konnten leider keine g\u00fcltigen Kundendaten gefunden werden. Bitte pr\u00fcfen Sie Ihre "
    "Eingabe.";
constexpr std::string_view status_text_elements_selector = "span, b";
constexpr std::string_view signed_in_status_text = "Sie sind angemeldet";
constexpr std::string_view logout_form_selector =
    "form[name='formLogout'][method='post' i][action='/']";
constexpr std::string_view logout_flag_selector = "input[name='DoLogOut'][value='1']";
constexpr std::string_view logout_button_selector = "input[name='LogOut'][value='Abmelden']";

struct Markers {
  html::Selector warning_items;
  html::Selector status_text_elements;
  html::Selector logout_form;
  html::Selector logout_flag;
  html::Selector logout_button;
};

const Markers& markers() {
  static const Markers compiled{
      .warning_items = constant_selector(warning_items_selector),
      .status_text_elements = constant_selector(status_text_elements_selector),
      .logout_form = constant_selector(logout_form_selector),
      .logout_flag = constant_selector(logout_flag_selector),
      .logout_button = constant_selector(logout_button_selector),
  };
  return compiled;
}

bool shows_rejection(const html::Document& page) {
  return std::ranges::any_of(html::select_all(page, markers().warning_items), [](const auto& item) {
    return html::concatenated_text(item) == rejection_text;
  });
}

bool shows_signed_in_status(const html::Document& page) {
  return std::ranges::any_of(
      html::select_all(page, markers().status_text_elements),
      [](const auto& element) { return html::concatenated_text(element) == signed_in_status_text; });
}

bool has_complete_logout_form(const html::Document& page) {
  return std::ranges::any_of(html::select_all(page, markers().logout_form), [](const auto& form) {
    return html::select_first(form, markers().logout_flag).has_value() &&
           html::select_first(form, markers().logout_button).has_value();
  });
}

}  // namespace

PageState page_state(std::string_view html_text) {
  return page_state(html::Document::parse(html_text));
}

PageState page_state(const html::Document& page) {
  if (shows_rejection(page)) return PageState::Rejected;
  if (shows_signed_in_status(page) && has_complete_logout_form(page)) return PageState::SignedIn;
  return PageState::Unrecognized;
}

}  // namespace tavrell_downloader::vendor
