#include "vendor/invoices/detail_page.hpp"

#include <algorithm>
#include <optional>
#include <string>

#include "error/try.hpp"
#include "vendor/constant_selector.hpp"
#include "vendor/invoices/invoice_action.hpp"
#include "vendor/invoices/invoice_url.hpp"
#include "vendor/invoices/order_discovery_error.hpp"
#include "vendor/orders/normalized_text.hpp"
#include "vendor/page_state.hpp"
#include "web/html/select.hpp"

namespace tavrell_downloader::vendor::invoices {
namespace {

namespace html = web::html;

constexpr std::string_view final_invoice_caption = "Rechnung aufrufen";
constexpr std::string_view preliminary_invoice_caption = "vorl\u00e4ufige Rechnung aufrufen";
constexpr std::string_view click_handler_attribute = "onclick";

struct DetailSelectors {
  html::Selector action_area = constant_selector(".order-action-links.mt-25");
  html::Selector action_button = constant_selector(":scope > button.remove-hover-effect.mb-15.p-0");
  html::Selector final_invoice_icon = constant_selector("i.fas.fa-envelope-open-text");
  html::Selector preliminary_invoice_icon = constant_selector("i.preliminary-invoice-icon img");
  html::Selector caption = constant_selector("span");
};

const DetailSelectors& selectors() {
  static const DetailSelectors compiled;
  return compiled;
}

enum class ActionKind { Final, Preliminary, Other };

bool has_caption(html::Element button, std::string_view caption) {
  return std::ranges::any_of(html::select_all(button, selectors().caption), [&](html::Element span) {
    return orders::normalized_text(span) == caption;
  });
}

// A final-invoice icon with the final caption makes a final invoice; anything else with the
// preliminary icon and caption is preliminary, whatever other icon it shows.
ActionKind action_kind(html::Element button) {
  if (html::select_first(button, selectors().final_invoice_icon) &&
      has_caption(button, final_invoice_caption)) {
    return ActionKind::Final;
  }
  if (html::select_first(button, selectors().preliminary_invoice_icon) &&
      has_caption(button, preliminary_invoice_caption)) {
    return ActionKind::Preliminary;
  }
  return ActionKind::Other;
}

std::expected<std::string, VendorError> action_invoice_id(html::Element button) {
  const auto onclick = button.attribute(click_handler_attribute);
  if (!onclick) return std::unexpected(VendorError::malformed_invoice_action());
  return parse_invoice_onclick(*onclick);
}

struct OfferedInvoices {
  std::vector<std::string> final_ids;
  bool preliminary_seen = false;
};

// The first malformed action ends the page: ids found before it are not trusted either.
std::expected<OfferedInvoices, VendorError> offered_invoices(const html::Document& page) {
  OfferedInvoices offered;
  for (const auto area : html::select_all(page, selectors().action_area)) {
    for (const auto button : html::select_all(area, selectors().action_button)) {
      const auto kind = action_kind(button);
      if (kind == ActionKind::Other) continue;
      TRY_ASSIGN(auto id, action_invoice_id(button));
      if (kind == ActionKind::Final) {
        offered.final_ids.push_back(std::move(id));
      } else {
        offered.preliminary_seen = true;
      }
    }
  }
  return offered;
}

}  // namespace

std::expected<std::vector<Invoice>, VendorError> parse_invoice_page(std::string_view html_text,
                                                                    const web::url::Url& base_url,
                                                                    calendar::Date order_date) {
  const auto page = html::Document::parse(html_text);
  if (page_state(page) != PageState::SignedIn) {
    return std::unexpected(VendorError::unexpected_response());
  }
  TRY_ASSIGN(const auto offered, offered_invoices(page));
  if (offered.final_ids.empty() && !offered.preliminary_seen) {
    return std::unexpected(VendorError::missing_invoice_action());
  }
  std::vector<Invoice> invoices;
  for (const auto& id : offered.final_ids) {
    TRY_ASSIGN(auto invoice, invoice_from_id(base_url, id, order_date));
    invoices.push_back(std::move(invoice));
  }
  return invoices;
}

std::expected<std::vector<Invoice>, VendorError> discover_order_invoices(
    const VendorClient& client, const orders::Order& order) {
  if (!is_safe_detail_url(order.detail_url, client.base_url())) {
    return std::unexpected(VendorError::unsafe_order_link());
  }
  auto read_detail_page = [&]() -> std::expected<std::vector<Invoice>, VendorError> {
    TRY_ASSIGN(auto response, client.send_request(web::http::Request{.url = order.detail_url}));
    TRY_ASSIGN(const auto html, client.read_html(std::move(response)));
    return parse_invoice_page(html, client.base_url(), order.date);
  };
  auto invoices = read_detail_page();
  if (!invoices) {
    return std::unexpected(order_discovery_error(order, client.base_url(), std::move(invoices).error()));
  }
  return invoices;
}

}  // namespace tavrell_downloader::vendor::invoices
