#pragma once

#include <expected>

#include "vendor/invoices/invoice.hpp"
#include "vendor/vendor_error.hpp"
#include "web/http/response.hpp"
#include "web/url/url.hpp"

namespace tavrell_downloader::vendor::invoices {

// Whether an invoice response may be read at all, decided from its head before any body
// byte is taken: it must come from this invoice's own address (after redirects), with
// status 200 exactly and the PDF media type.
std::expected<void, VendorError> accept_invoice_response(const web::http::Response& response,
                                                         const Invoice& invoice,
                                                         const web::url::Url& base_url);

}  // namespace tavrell_downloader::vendor::invoices
