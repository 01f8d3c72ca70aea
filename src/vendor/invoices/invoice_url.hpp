#pragma once

#include <expected>
#include <string_view>

#include "calendar/date.hpp"
#include "vendor/invoices/invoice.hpp"
#include "vendor/vendor_error.hpp"
#include "web/url/url.hpp"

namespace tavrell_downloader::vendor::invoices {

inline constexpr std::string_view detail_page_path = "/konto_tracking_detail.htm";
inline constexpr std::string_view invoice_download_path = "/auftrag_rechnung.htm";
inline constexpr std::string_view invoice_id_parameter = "j";

// "/auftrag_rechnung.htm?j=<id>" on the portal, the id form-encoded.
std::expected<web::url::Url, VendorError> invoice_url(const web::url::Url& base_url,
                                                 std::string_view invoice_id);

// The invoice for an id remembered from an earlier run.
std::expected<Invoice, VendorError> invoice_from_id(const web::url::Url& base_url,
                                                    std::string_view invoice_id,
                                                    calendar::Date order_date);

// The portal's detail page path on its own origin, without a fragment.
bool is_safe_detail_url(const web::url::Url& url, const web::url::Url& base_url);

// The portal's invoice path on its own origin, without a fragment, whose query is exactly
// the one pair j=<invoice_id>.
bool is_safe_invoice_download_url(const web::url::Url& url, std::string_view invoice_id,
                                  const web::url::Url& base_url);

bool is_safe_invoice_url(const Invoice& invoice, const web::url::Url& base_url);

}  // namespace tavrell_downloader::vendor::invoices
