#pragma once

#include "web/http/transport_error.hpp"
#include "web/url/url.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tavrell_downloader::vendor {

// The fields of an order row that can be missing or invalid.
enum class OrderField { OrderNumber, JobNumber, Date, Status, DetailLink };

// The error of every portal operation: a fixed message for the user and a kind name for the
// log. Every variant is made by the factory of the same name; only OrderInvoiceDiscovery has
// an underlying cause, the error it wraps.
class VendorError {
 public:
  enum class Variant {
    ClientInitialization,
    CredentialsRejected,
    UnexpectedResponse,
    HttpStatus,
    Timeout,
    Network,
    Redirect,
    InvalidDateRange,
    InvalidYear,
    MalformedOrder,
    UnexpectedOrderSequence,
    UnsafeOrderLink,
    PaginationLoop,
    MissingInvoiceAction,
    UnrecognizedInvoiceAction,
    MalformedInvoiceAction,
    OrderInvoiceDiscovery,
    UnsupportedInvoiceSessionArgument,
    UnsafeInvoiceLink,
    UnexpectedInvoiceContentType,
  };

  static VendorError client_initialization() { return VendorError(Variant::ClientInitialization); }
  static VendorError credentials_rejected() { return VendorError(Variant::CredentialsRejected); }
  static VendorError unexpected_response() { return VendorError(Variant::UnexpectedResponse); }
  static VendorError http_status(std::uint16_t status);
  // `problem`: what is known of why the connection failed, for the line that helps the user.
  static VendorError timeout(web::http::ConnectionProblem problem = web::http::ConnectionProblem::Unknown);
  static VendorError network(web::http::ConnectionProblem problem = web::http::ConnectionProblem::Unknown);
  static VendorError redirect() { return VendorError(Variant::Redirect); }
  static VendorError invalid_date_range() { return VendorError(Variant::InvalidDateRange); }
  static VendorError invalid_year(std::int32_t year);
  static VendorError malformed_order(OrderField field);
  static VendorError unexpected_order_sequence() {
    return VendorError(Variant::UnexpectedOrderSequence);
  }
  static VendorError unsafe_order_link() { return VendorError(Variant::UnsafeOrderLink); }
  static VendorError pagination_loop() { return VendorError(Variant::PaginationLoop); }
  static VendorError missing_invoice_action() { return VendorError(Variant::MissingInvoiceAction); }
  static VendorError unrecognized_invoice_action() {
    return VendorError(Variant::UnrecognizedInvoiceAction);
  }
  static VendorError malformed_invoice_action() {
    return VendorError(Variant::MalformedInvoiceAction);
  }
  // `order_number` and `detail_url` are the diagnostic forms, safe to show and log.
  static VendorError order_invoice_discovery(std::string order_number, web::url::Url detail_url,
                                             VendorError source);
  static VendorError unsupported_invoice_session_argument() {
    return VendorError(Variant::UnsupportedInvoiceSessionArgument);
  }
  static VendorError unsafe_invoice_link() { return VendorError(Variant::UnsafeInvoiceLink); }
  static VendorError unexpected_invoice_content_type() {
    return VendorError(Variant::UnexpectedInvoiceContentType);
  }

  VendorError(const VendorError& other);
  VendorError& operator=(const VendorError& other);
  VendorError(VendorError&&) noexcept;
  VendorError& operator=(VendorError&&) noexcept;
  ~VendorError();

  Variant variant() const { return variant_; }

  // The text shown to the user; a wrapped error's message is part of its wrapper's.
  std::string message() const;

  // The snake_case kind for the log. A wrapper answers with the kind of what it wraps, so
  // that the log never shows a wrapper kind.
  std::string_view kind_name() const;

  // The HTTP status this error carries, looking through wrappers.
  std::optional<std::uint16_t> http_status() const;

  // The order number of an OrderInvoiceDiscovery.
  std::optional<std::string_view> order_number() const;

  // Why the connection of a Timeout or Network error failed, looking through wrappers;
  // Unknown for every other variant.
  web::http::ConnectionProblem connection_problem() const;

  // The wrapped error of an OrderInvoiceDiscovery; nothing for every other variant.
  const VendorError* cause() const;

 private:
  struct Discovery;

  explicit VendorError(Variant variant);

  Variant variant_;
  std::uint16_t status_ = 0;
  std::int32_t year_ = 0;
  OrderField order_field_ = OrderField::OrderNumber;
  web::http::ConnectionProblem problem_ = web::http::ConnectionProblem::Unknown;
  std::unique_ptr<Discovery> discovery_;
};

}  // namespace tavrell_downloader::vendor
