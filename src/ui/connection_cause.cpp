#include "ui/connection_cause.hpp"

#include <fmt/format.h>

#include "platform/standard_error.hpp"

namespace tavrell_downloader::ui {
namespace {

using web::http::ConnectionProblem;

std::optional<std::string_view> plain_words(ConnectionProblem problem) {
  switch (problem) {
    case ConnectionProblem::NameNotResolved: return "the name of Tavrell's server could not be resolved.";
    case ConnectionProblem::ConnectionRefused: return "Tavrell's server refused the connection.";
    case ConnectionProblem::TimedOut: return "Tavrell's server did not answer in time.";
    case ConnectionProblem::CertificateNotTrusted: return "the server's certificate is not trusted.";
    case ConnectionProblem::ProxyRefused: return "the proxy refused the connection.";
    case ConnectionProblem::ConnectionReset: return "the connection was reset.";
    case ConnectionProblem::ClosedWithoutAnswer: return "the server closed the connection without an answer.";
    case ConnectionProblem::Unknown: break;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> connection_cause_line(const vendor::VendorError& error) {
  const auto words = plain_words(error.connection_problem());
  if (!words) return std::nullopt;
  return fmt::format("Cause: {} Check the network connection and the proxy settings.", *words);
}

void print_connection_cause(const vendor::VendorError& error) {
  if (const auto line = connection_cause_line(error)) platform::write_standard_error_line(*line);
}

}  // namespace tavrell_downloader::ui
