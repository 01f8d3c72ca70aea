#include "vendor/vendor_error.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tavrell_downloader::vendor {
namespace {

web::url::Url detail_url() { return web::url::Url::parse("https://www.tavrell.de/auftrag.htm?id=7").value(); }

TEST(VendorError, EveryVariantHasItsMessageAndKindName) {
  struct Case {
    VendorError error;
    VendorError::Variant variant;
    std::string message;
    std::string kind_name;
  };
  using V = VendorError::Variant;
  const Case cases[] = {
      {VendorError::client_initialization(), V::ClientInitialization,
       "Could not initialize the connection to Tavrell.", "vendor_client_initialization"},
      {VendorError::credentials_rejected(), V::CredentialsRejected,
       "The customer number/email or password was rejected.", "credentials_rejected"},
      {VendorError::unexpected_response(), V::UnexpectedResponse,
       "Tavrell returned an unrecognized page.", "unexpected_vendor_response"},
      {VendorError::http_status(404), V::HttpStatus, "Tavrell returned HTTP 404 Not Found.",
       "vendor_http_status"},
      {VendorError::timeout(), V::Timeout, "The connection to Tavrell timed out.", "vendor_timeout"},
      {VendorError::network(), V::Network, "Could not connect to Tavrell or read its response.",
       "vendor_network"},
      {VendorError::redirect(), V::Redirect, "Tavrell returned an unsupported redirect.",
       "vendor_redirect"},
      {VendorError::invalid_date_range(), V::InvalidDateRange,
       "The requested order date range is invalid.", "invalid_date_range"},
      {VendorError::invalid_year(2024), V::InvalidYear,
       "The requested calendar year 2024 is invalid.", "invalid_year"},
      {VendorError::invalid_year(-7), V::InvalidYear, "The requested calendar year -7 is invalid.",
       "invalid_year"},
      {VendorError::malformed_order(OrderField::OrderNumber), V::MalformedOrder,
       "An order is missing or has an invalid order number.", "malformed_order"},
      {VendorError::malformed_order(OrderField::JobNumber), V::MalformedOrder,
       "An order is missing or has an invalid job number.", "malformed_order"},
      {VendorError::malformed_order(OrderField::Date), V::MalformedOrder,
       "An order is missing or has an invalid date.", "malformed_order"},
      {VendorError::malformed_order(OrderField::Status), V::MalformedOrder,
       "An order is missing or has an invalid status.", "malformed_order"},
      {VendorError::malformed_order(OrderField::DetailLink), V::MalformedOrder,
       "An order is missing or has an invalid detail link.", "malformed_order"},
      {VendorError::unexpected_order_sequence(), V::UnexpectedOrderSequence,
       "The order overview is not sorted newest first.", "unexpected_order_sequence"},
      {VendorError::unsafe_order_link(), V::UnsafeOrderLink,
       "Tavrell returned an unsafe order overview link.", "unsafe_order_link"},
      {VendorError::pagination_loop(), V::PaginationLoop,
       "Tavrell returned a repeating order overview link.", "pagination_loop"},
      {VendorError::missing_invoice_action(), V::MissingInvoiceAction,
       "The order detail page does not contain a recognized invoice action.",
       "missing_invoice_action"},
      {VendorError::unrecognized_invoice_action(), V::UnrecognizedInvoiceAction,
       "The order detail page contains an unrecognized invoice action.",
       "unrecognized_invoice_action"},
      {VendorError::malformed_invoice_action(), V::MalformedInvoiceAction,
       "The order detail page contains a malformed invoice action.", "malformed_invoice_action"},
      {VendorError::order_invoice_discovery("A-1", detail_url(), VendorError::timeout()),
       V::OrderInvoiceDiscovery,
       "Could not discover invoices for order A-1 (https://www.tavrell.de/auftrag.htm?id=7): The "
       "connection to Tavrell timed out.",
       "vendor_timeout"},
      {VendorError::unsupported_invoice_session_argument(), V::UnsupportedInvoiceSessionArgument,
       "The invoice action contains an unsupported session argument.",
       "unsupported_invoice_session_argument"},
      {VendorError::unsafe_invoice_link(), V::UnsafeInvoiceLink,
       "The invoice download URL is unsafe or malformed.", "unsafe_invoice_link"},
      {VendorError::unexpected_invoice_content_type(), V::UnexpectedInvoiceContentType,
       "Tavrell returned an unexpected invoice content type.", "unexpected_invoice_content_type"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.error.variant(), c.variant) << c.message;
    EXPECT_EQ(c.error.message(), c.message);
    EXPECT_EQ(c.error.kind_name(), c.kind_name) << c.message;
  }
}

TEST(VendorError, HttpStatusNamesTheRegisteredReasonPhrase) {
  struct Case {
    std::uint16_t status;
    std::string message;
  };
  const Case cases[] = {
      {500, "Tavrell returned HTTP 500 Internal Server Error."},
      {599, "Tavrell returned HTTP 599 <unknown status code>."},
      {302, "Tavrell returned HTTP 302 Found."},
      {413, "Tavrell returned HTTP 413 Content Too Large."},
      {203, "Tavrell returned HTTP 203 Non-Authoritative Information."},
      // Registered as "(Unused)": a placeholder, not a reason phrase.
      {418, "Tavrell returned HTTP 418 <unknown status code>."},
      {306, "Tavrell returned HTTP 306 <unknown status code>."},
      {999, "Tavrell returned HTTP 999 <unknown status code>."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(VendorError::http_status(c.status).message(), c.message);
  }
}

TEST(VendorError, OnlyTheDiscoveryWrapperHasACauseAndAnOrderNumber) {
  const auto wrapped = VendorError::order_invoice_discovery("A-1", detail_url(),
                                                            VendorError::http_status(503));
  EXPECT_EQ(wrapped.kind_name(), "vendor_http_status");
  EXPECT_EQ(wrapped.http_status(), std::optional<std::uint16_t>(503));
  EXPECT_EQ(wrapped.order_number(), std::optional<std::string_view>("A-1"));
  ASSERT_NE(wrapped.cause(), nullptr);
  EXPECT_EQ(wrapped.cause()->variant(), VendorError::Variant::HttpStatus);
  EXPECT_EQ(wrapped.message(),
            "Could not discover invoices for order A-1 (https://www.tavrell.de/auftrag.htm?id=7): "
            "Tavrell returned HTTP 503 Service Unavailable.");

  const auto plain = VendorError::http_status(404);
  EXPECT_EQ(plain.http_status(), std::optional<std::uint16_t>(404));
  EXPECT_EQ(plain.order_number(), std::nullopt);
  EXPECT_EQ(plain.cause(), nullptr);
  EXPECT_EQ(VendorError::network().http_status(), std::nullopt);
}

TEST(VendorError, CopiesOwnTheirWrappedError) {
  auto original = VendorError::order_invoice_discovery(
      "A-1", detail_url(),
      VendorError::order_invoice_discovery(
          "A-2", detail_url(), VendorError::network(web::http::ConnectionProblem::ConnectionReset)));
  const VendorError copy = original;
  original = VendorError::timeout();
  EXPECT_EQ(copy.kind_name(), "vendor_network");
  EXPECT_EQ(copy.connection_problem(), web::http::ConnectionProblem::ConnectionReset)
      << "the connection's cause is lost on the way to the user";
  ASSERT_NE(copy.cause(), nullptr);
  EXPECT_EQ(copy.cause()->order_number(), std::optional<std::string_view>("A-2"));
}

}  // namespace
}  // namespace tavrell_downloader::vendor
