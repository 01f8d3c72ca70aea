#include "error/try.hpp"
#include "vendor/page_state.hpp"
#include "vendor/vendor_client.hpp"
#include "web/url/form_urlencoded.hpp"

#include <array>

namespace tavrell_downloader::vendor {
namespace {

constexpr std::string_view account_page_path = "/konto_tracking.htm";

// The portal's sign-in form, field for field in the order its own page sends them.
std::array<web::url::FormField, 5> login_form(const credentials::Credentials& credentials) {
  return {{
      {"kundennr", credentials.identifier},
      {"kundenpasswort", credentials.password},
      {"DoLogin", "1"},
      {"CurrentUrl", "/"},
      {"kundenholensubmit", ""},
  }};
}

}  // namespace

// Three steps, as a browser would take them: open the start page (its cookies start the
// session), send the form, then look at the account page, which alone decides whether the
// session is signed in.
std::expected<void, VendorError> VendorClient::login(
    const credentials::Credentials& credentials) const {
  TRY_ASSIGN(auto start_page, send_request({.url = base_url_}));
  TRY(read_html(std::move(start_page)));

  const auto form = login_form(credentials);
  TRY_ASSIGN(auto form_answer,
             send_request({
                 .method = web::http::Method::Post,
                 .url = base_url_,
                 .headers = {{"Referer", base_url_.href()},
                             {"Origin", base_url_.origin().serialize()}},
                 .body = web::http::form_body(form),
             }));
  TRY_ASSIGN(const auto form_page, read_html(std::move(form_answer)));
  if (page_state(form_page) == PageState::Rejected) {
    return std::unexpected(VendorError::credentials_rejected());
  }

  auto account_url = web::url::Url::parse(account_page_path, &base_url_);
  if (!account_url) return std::unexpected(VendorError::unexpected_response());
  TRY_ASSIGN(auto account_answer, send_request({.url = std::move(*account_url)}));
  TRY_ASSIGN(const auto account_page, read_html(std::move(account_answer)));
  switch (page_state(account_page)) {
    case PageState::SignedIn: return {};
    case PageState::Rejected: return std::unexpected(VendorError::credentials_rejected());
    case PageState::Unrecognized: return std::unexpected(VendorError::unexpected_response());
  }
  return std::unexpected(VendorError::unexpected_response());
}

}  // namespace tavrell_downloader::vendor
