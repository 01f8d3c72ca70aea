#include "downloads/invoice_naming_warning.hpp"

#include <fmt/format.h>

namespace tavrell_downloader::downloads {

std::string InvoiceNamingWarning::message() const {
  return fmt::format("Used fallback filename {} because {}.", fallback_filename, issue.message());
}

}  // namespace tavrell_downloader::downloads
