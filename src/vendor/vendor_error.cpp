#include "vendor/vendor_error.hpp"

#include "web/http/status_reason.hpp"

#include <fmt/format.h>

namespace tavrell_downloader::vendor {

struct VendorError::Discovery {
  std::string order_number;
  web::url::Url detail_url;
  VendorError source;
};

namespace {

std::string_view field_description(OrderField field) {
  switch (field) {
    case OrderField::OrderNumber: return "order number";
    case OrderField::JobNumber: return "job number";
    case OrderField::Date: return "date";
    case OrderField::Status: return "status";
    case OrderField::DetailLink: return "detail link";
  }
  return "field";
}

std::string status_with_reason(std::uint16_t status) {
  return fmt::format("{} {}", status,
                     web::http::reason_phrase(status).value_or("<unknown status code>"));
}

}  // namespace

VendorError::VendorError(Variant variant) : variant_(variant) {}

VendorError VendorError::http_status(std::uint16_t status) {
  VendorError error(Variant::HttpStatus);
  error.status_ = status;
  return error;
}

VendorError VendorError::timeout(web::http::ConnectionProblem problem) {
  VendorError error(Variant::Timeout);
  error.problem_ = problem;
  return error;
}

VendorError VendorError::network(web::http::ConnectionProblem problem) {
  VendorError error(Variant::Network);
  error.problem_ = problem;
  return error;
}

VendorError VendorError::invalid_year(std::int32_t year) {
  VendorError error(Variant::InvalidYear);
  error.year_ = year;
  return error;
}

VendorError VendorError::malformed_order(OrderField field) {
  VendorError error(Variant::MalformedOrder);
  error.order_field_ = field;
  return error;
}

VendorError VendorError::order_invoice_discovery(std::string order_number, web::url::Url detail_url,
                                                 VendorError source) {
  VendorError error(Variant::OrderInvoiceDiscovery);
  error.discovery_ = std::make_unique<Discovery>(
      Discovery{std::move(order_number), std::move(detail_url), std::move(source)});
  return error;
}

VendorError::VendorError(const VendorError& other)
    : variant_(other.variant_),
      status_(other.status_),
      year_(other.year_),
      order_field_(other.order_field_),
      problem_(other.problem_),
      discovery_(other.discovery_ ? std::make_unique<Discovery>(*other.discovery_) : nullptr) {}

VendorError& VendorError::operator=(const VendorError& other) {
  if (this != &other) *this = VendorError(other);
  return *this;
}

VendorError::VendorError(VendorError&&) noexcept = default;
VendorError& VendorError::operator=(VendorError&&) noexcept = default;
VendorError::~VendorError() = default;

std::string VendorError::message() const {
  switch (variant_) {
    case Variant::ClientInitialization: return "Could not initialize the connection to Tavrell.";
    case Variant::CredentialsRejected: return "The customer number/email or password was rejected.";
    case Variant::UnexpectedResponse: return "Tavrell returned an unrecognized page.";
    case Variant::HttpStatus: return fmt::format("Tavrell returned HTTP {}.", status_with_reason(status_));
    case Variant::Timeout: return "The connection to Tavrell timed out.";
    case Variant::Network: return "Could not connect to Tavrell or read its response.";
    case Variant::Redirect: return "Tavrell returned an unsupported redirect.";
    case Variant::InvalidDateRange: return "The requested order date range is invalid.";
    case Variant::InvalidYear: return fmt::format("The requested calendar year {} is invalid.", year_);
    case Variant::MalformedOrder:
      return fmt::format("An order is missing or has an invalid {}.", field_description(order_field_));
    case Variant::UnexpectedOrderSequence: return "The order overview is not sorted newest first.";
    case Variant::UnsafeOrderLink: return "Tavrell returned an unsafe order overview link.";
    case Variant::PaginationLoop: return "Tavrell returned a repeating order overview link.";
    case Variant::MissingInvoiceAction:
      return "The order detail page does not contain a recognized invoice action.";
    case Variant::UnrecognizedInvoiceAction:
      return "The order detail page contains an unrecognized invoice action.";
    case Variant::MalformedInvoiceAction:
      return "The order detail page contains a malformed invoice action.";
    case Variant::OrderInvoiceDiscovery:
      return fmt::format("Could not discover invoices for order {} ({}): {}",
                         discovery_->order_number, discovery_->detail_url.href(),
                         discovery_->source.message());
    case Variant::UnsupportedInvoiceSessionArgument:
      return "The invoice action contains an unsupported session argument.";
    case Variant::UnsafeInvoiceLink: return "The invoice download URL is unsafe or malformed.";
    case Variant::UnexpectedInvoiceContentType:
      return "Tavrell returned an unexpected invoice content type.";
  }
  return {};
}

std::string_view VendorError::kind_name() const {
  switch (variant_) {
    case Variant::ClientInitialization: return "vendor_client_initialization";
    case Variant::CredentialsRejected: return "credentials_rejected";
    case Variant::UnexpectedResponse: return "unexpected_vendor_response";
    case Variant::HttpStatus: return "vendor_http_status";
    case Variant::Timeout: return "vendor_timeout";
    case Variant::Network: return "vendor_network";
    case Variant::Redirect: return "vendor_redirect";
    case Variant::InvalidDateRange: return "invalid_date_range";
    case Variant::InvalidYear: return "invalid_year";
    case Variant::MalformedOrder: return "malformed_order";
    case Variant::UnexpectedOrderSequence: return "unexpected_order_sequence";
    case Variant::UnsafeOrderLink: return "unsafe_order_link";
    case Variant::PaginationLoop: return "pagination_loop";
    case Variant::MissingInvoiceAction: return "missing_invoice_action";
    case Variant::UnrecognizedInvoiceAction: return "unrecognized_invoice_action";
    case Variant::MalformedInvoiceAction: return "malformed_invoice_action";
    case Variant::OrderInvoiceDiscovery: return discovery_->source.kind_name();
    case Variant::UnsupportedInvoiceSessionArgument: return "unsupported_invoice_session_argument";
    case Variant::UnsafeInvoiceLink: return "unsafe_invoice_link";
    case Variant::UnexpectedInvoiceContentType: return "unexpected_invoice_content_type";
  }
  return {};
}

std::optional<std::uint16_t> VendorError::http_status() const {
  if (variant_ == Variant::HttpStatus) return status_;
  if (discovery_) return discovery_->source.http_status();
  return std::nullopt;
}

std::optional<std::string_view> VendorError::order_number() const {
  if (discovery_) return discovery_->order_number;
  return std::nullopt;
}

web::http::ConnectionProblem VendorError::connection_problem() const {
  if (discovery_) return discovery_->source.connection_problem();
  return problem_;
}

const VendorError* VendorError::cause() const {
  return discovery_ ? &discovery_->source : nullptr;
}

}  // namespace tavrell_downloader::vendor
