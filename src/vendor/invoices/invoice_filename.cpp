#include "vendor/invoices/invoice_filename.hpp"

#include <algorithm>
#include <optional>

#include "invoice_number/invoice_number.hpp"
#include "web/ascii.hpp"

namespace tavrell_downloader::vendor::invoices {
namespace {

using Issue = InvoiceFilenameIssue::Variant;

constexpr std::string_view content_disposition = "Content-Disposition";
constexpr std::string_view filename_prefix = "Rechnung_";
constexpr std::string_view filename_suffix = ".pdf";
constexpr std::size_t too_long_filename_bytes = 256;
constexpr std::size_t max_recognized_filename_bytes = 253;

bool is_printable_ascii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c <= 0x7E; });
}

std::string_view trim_whitespace(std::string_view text) {
  constexpr std::string_view whitespace = " \t";
  const auto first = text.find_first_not_of(whitespace);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(whitespace) - first + 1);
}

// The file name inside a parameter value: quoted without inner quotes or backslashes, or
// bare without quotes. No escapes and no percent-decoding: anything else is refused.
std::optional<std::string_view> filename_value(std::string_view value) {
  if (value.empty()) return std::nullopt;
  if (value.front() == '"') {
    if (value.size() < 2 || value.back() != '"') return std::nullopt;
    const auto inner = value.substr(1, value.size() - 2);
    // An empty quoted name names nothing, like an empty bare one.
    if (inner.empty() || inner.find_first_of("\"\\") != std::string_view::npos) return std::nullopt;
    return inner;
  }
  if (value.find('"') != std::string_view::npos) return std::nullopt;
  return value;
}

std::expected<std::string_view, InvoiceFilenameIssue> filename_from_disposition(
    std::string_view value) {
  if (!is_printable_ascii(value)) return std::unexpected(Issue::MalformedHeader);

  // A trailing ";" leaves an empty last part, which is malformed like any other.
  std::size_t part_start = value.find(';');
  const auto disposition = trim_whitespace(value.substr(0, part_start));
  if (!web::ascii_equal_ignoring_case(disposition, "inline") &&
      !web::ascii_equal_ignoring_case(disposition, "attachment")) {
    return std::unexpected(Issue::MalformedHeader);
  }
  if (part_start == std::string_view::npos) return std::unexpected(Issue::MalformedHeader);

  std::optional<std::string_view> filename;
  while (part_start != std::string_view::npos) {
    const auto next = value.find(';', part_start + 1);
    const auto part = value.substr(part_start + 1, next == std::string_view::npos
                                                        ? std::string_view::npos
                                                        : next - part_start - 1);
    part_start = next;

    const auto equals = part.find('=');
    if (equals == std::string_view::npos) return std::unexpected(Issue::MalformedHeader);
    const auto name = trim_whitespace(part.substr(0, equals));
    if (web::ascii_equal_ignoring_case(name, "filename*")) {
      return std::unexpected(Issue::UnsupportedExtendedFilename);
    }
    if (!web::ascii_equal_ignoring_case(name, "filename")) {
      return std::unexpected(Issue::MalformedHeader);
    }
    if (filename) return std::unexpected(Issue::ConflictingFilenames);
    filename = filename_value(trim_whitespace(part.substr(equals + 1)));
    if (!filename) return std::unexpected(Issue::MalformedHeader);
  }
  if (!filename) return std::unexpected(Issue::MalformedHeader);
  return *filename;
}

std::expected<std::string, InvoiceFilenameIssue> invoice_number_from_filename(
    std::string_view filename) {
  if (filename.size() >= too_long_filename_bytes) return std::unexpected(Issue::FilenameTooLong);
  if (filename.find_first_of("/\\") != std::string_view::npos) {
    return std::unexpected(Issue::UnsafeFilename);
  }
  if (filename == "." || filename == "..") return std::unexpected(Issue::UnsafeFilename);
  if (!filename.starts_with(filename_prefix) || !filename.ends_with(filename_suffix) ||
      filename.size() <= filename_prefix.size() + filename_suffix.size()) {
    return std::unexpected(Issue::UnrecognizedFormat);
  }
  if (filename.size() > max_recognized_filename_bytes) {
    return std::unexpected(Issue::FilenameTooLong);
  }
  const auto number = filename.substr(
      filename_prefix.size(), filename.size() - filename_prefix.size() - filename_suffix.size());
  if (!invoice_number::is_valid(number)) return std::unexpected(Issue::UnrecognizedFormat);
  return std::string(number);
}

}  // namespace

std::string_view InvoiceFilenameIssue::message() const {
  switch (variant_) {
    case Issue::MissingFilename: return "the response did not include a filename";
    case Issue::ConflictingHeaders: return "the response included conflicting filename headers";
    case Issue::MalformedHeader: return "the response filename header was malformed";
    case Issue::ConflictingFilenames: return "the response included conflicting filenames";
    case Issue::UnsupportedExtendedFilename:
      return "the response used an unsupported extended filename";
    case Issue::UnsafeFilename: return "the response filename was unsafe";
    case Issue::UnrecognizedFormat: return "the response filename format was unrecognized";
    case Issue::FilenameTooLong: return "the response filename was too long";
  }
  return {};
}

std::expected<std::string, InvoiceFilenameIssue> invoice_number_from_headers(
    const web::http::HeaderFields& headers) {
  const auto values = headers.all(content_disposition);
  if (values.empty()) return std::unexpected(Issue::MissingFilename);
  if (values.size() > 1) return std::unexpected(Issue::ConflictingHeaders);
  const auto filename = filename_from_disposition(values.front());
  if (!filename) return std::unexpected(filename.error());
  return invoice_number_from_filename(*filename);
}

}  // namespace tavrell_downloader::vendor::invoices
