#include "downloads/download_error.hpp"

#include "logging/vendor_fields.hpp"

namespace tavrell_downloader::downloads {

std::string DownloadError::message() const {
  switch (kind_) {
    case Kind::Vendor: return vendor_->message();
    case Kind::InvalidDestination: return "The invoice destination must include a filename.";
    case Kind::DestinationExists: return "The invoice destination already exists.";
    case Kind::DestinationNotRegular: return "An existing invoice destination is not a regular file.";
    case Kind::InspectDestination: return "Could not inspect the invoice destination.";
    case Kind::CreateTemporaryFile: return "Could not create a temporary invoice file.";
    case Kind::WriteTemporaryFile: return "Could not write the temporary invoice file.";
    case Kind::InvalidPdf: return "Tavrell did not return a PDF file.";
    case Kind::Publish: return "Could not publish the completed invoice file.";
  }
  return {};
}

std::string_view DownloadError::kind_name() const {
  switch (kind_) {
    case Kind::Vendor: return logging::vendor_error_kind(*vendor_);
    case Kind::InvalidDestination: return "invalid_destination";
    case Kind::DestinationExists: return "destination_exists";
    case Kind::DestinationNotRegular: return "destination_not_regular";
    case Kind::InspectDestination: return "inspect_destination";
    case Kind::CreateTemporaryFile: return "create_temporary_file";
    case Kind::WriteTemporaryFile: return "write_temporary_file";
    case Kind::InvalidPdf: return "invalid_pdf";
    case Kind::Publish: return "publish";
  }
  return {};
}

}  // namespace tavrell_downloader::downloads
