#include "paths/app_paths.hpp"

#include <fmt/format.h>

#include "invoice_number/invoice_number.hpp"
#include "platform/directories.hpp"
#include "text/path_text.hpp"

namespace tavrell_downloader::paths {
namespace {

namespace fs = std::filesystem;

// The longest file name that every common file system accepts, in bytes.
constexpr std::size_t max_file_name_bytes = 255;
constexpr std::string_view pdf_extension = ".pdf";

std::string year_text(std::chrono::year year) { return fmt::format("{}", static_cast<int>(year)); }

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
bool is_ascii_lower(char c) { return c >= 'a' && c <= 'z'; }

std::string escape_invoice_id(std::string_view id) {
  std::string escaped;
  for (const char c : id) {
    if (is_ascii_lower(c) || is_ascii_digit(c) || c == '-') {
      escaped.push_back(c);
    } else {
      escaped += fmt::format("~{:02X}", static_cast<unsigned char>(c));
    }
  }
  return escaped;
}

fs::path relative_path(calendar::Date order_date, const std::string& file_name) {
  return fs::path{year_text(order_date.year())} / text::path_from_text(file_name);
}

}  // namespace

fs::path AppPaths::invoice_year_directory(std::chrono::year year) const { return invoice_dir_ / year_text(year); }

std::expected<fs::path, PathError> AppPaths::prepare_invoice_year_directory(calendar::Date order_date) const {
  fs::path directory = invoice_year_directory(order_date.year());
  if (auto created = platform::create_directory_tree(directory); !created) {
    return std::unexpected(PathError{PathError::Kind::CreateInvoiceDirectory, created.error()});
  }
  return directory;
}

std::expected<fs::path, PathError> AppPaths::numbered_invoice_relative_path(calendar::Date order_date,
                                                                           std::string_view invoice_number) {
  if (!invoice_number::is_valid(invoice_number)) {
    return std::unexpected(PathError{PathError::Kind::InvalidInvoiceNumber});
  }
  std::string file_name =
      fmt::format("{}_{}{}", calendar::format_iso_date(order_date), invoice_number, pdf_extension);
  if (file_name.size() > max_file_name_bytes) {
    return std::unexpected(PathError{PathError::Kind::InvoiceNumberTooLong});
  }
  return relative_path(order_date, file_name);
}

std::expected<fs::path, PathError> AppPaths::fallback_invoice_relative_path(calendar::Date order_date,
                                                                           std::string_view invoice_id) {
  if (invoice_id.empty()) return std::unexpected(PathError{PathError::Kind::EmptyInvoiceId});
  const std::string stem =
      fmt::format("{}_invoice-{}", calendar::format_iso_date(order_date), escape_invoice_id(invoice_id));
  if (stem.size() + pdf_extension.size() > max_file_name_bytes) {
    return std::unexpected(PathError{PathError::Kind::InvoiceIdTooLong});
  }
  return relative_path(order_date, stem + std::string{pdf_extension});
}

}  // namespace tavrell_downloader::paths
