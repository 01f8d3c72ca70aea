#include "downloads/pdf_signature.hpp"

#include <algorithm>

namespace tavrell_downloader::downloads {

void PdfPrefix::take_from(std::string_view chunk) {
  const std::size_t taken = std::min(bytes_.size() - size_, chunk.size());
  std::copy_n(chunk.begin(), taken, bytes_.begin() + static_cast<std::ptrdiff_t>(size_));
  size_ += taken;
}

std::expected<void, DownloadError> validate_pdf_header(PdfPrefix& prefix, std::string_view chunk) {
  if (prefix.complete()) return {};
  prefix.take_from(chunk);
  if (prefix.complete() && prefix.bytes() != pdf_signature) {
    return std::unexpected(DownloadError{DownloadError::Kind::InvalidPdf});
  }
  return {};
}

std::expected<void, DownloadError> ensure_pdf_header_complete(const PdfPrefix& prefix) {
  if (!prefix.complete()) return std::unexpected(DownloadError{DownloadError::Kind::InvalidPdf});
  return {};
}

}  // namespace tavrell_downloader::downloads
