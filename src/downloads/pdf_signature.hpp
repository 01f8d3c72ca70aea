#pragma once

#include <array>
#include <cstddef>
#include <expected>
#include <string_view>

#include "downloads/download_error.hpp"

namespace tavrell_downloader::downloads {

// "%PDF-": how every PDF file begins.
inline constexpr std::string_view pdf_signature = "%PDF-";

// The first bytes of a body, collected across chunks of any size until the signature can be
// judged; the only part of an invoice ever held back from the file.
class PdfPrefix {
 public:
  std::string_view bytes() const { return {bytes_.data(), size_}; }
  bool complete() const { return size_ == bytes_.size(); }
  // Takes as many of `chunk`'s leading bytes as the prefix still lacks.
  void take_from(std::string_view chunk);

 private:
  std::array<char, pdf_signature.size()> bytes_{};
  std::size_t size_ = 0;
};

// Feeds the next body chunk into `prefix`; InvalidPdf as soon as the fifth byte is known
// and the five are not the signature, so the chunk that gives it away is never written.
std::expected<void, DownloadError> validate_pdf_header(PdfPrefix& prefix, std::string_view chunk);

// At the end of the body: the signature must have arrived whole.
std::expected<void, DownloadError> ensure_pdf_header_complete(const PdfPrefix& prefix);

}  // namespace tavrell_downloader::downloads
