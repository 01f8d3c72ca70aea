#include "paths/path_error.hpp"

namespace tavrell_downloader::paths {

std::string_view PathError::message() const {
  switch (kind_) {
    case Kind::ApplicationDataUnavailable:
      return "The operating system application data directory is unavailable.";
    case Kind::UserDirectoriesUnavailable:
      return "The operating system user directories are unavailable.";
    case Kind::DownloadsUnavailable:
      return "The operating system Downloads directory is unavailable.";
    case Kind::EmptyInvoiceId:
      return "The invoice identifier is empty.";
    case Kind::InvoiceIdTooLong:
      return "The invoice identifier is too long for a portable filename.";
    case Kind::InvalidInvoiceNumber:
      return "The invoice number is invalid for a portable filename.";
    case Kind::InvoiceNumberTooLong:
      return "The invoice number is too long for a portable filename.";
    case Kind::CreateInvoiceDirectory:
      return "Could not create the invoice download directory.";
  }
  return {};
}

}  // namespace tavrell_downloader::paths
