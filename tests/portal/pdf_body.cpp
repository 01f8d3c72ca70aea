#include "portal/pdf_body.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>

namespace tavrell_downloader::test_portal {
namespace {

constexpr std::uint64_t padding_line = 64;

// Everything after the padding: the objects, the cross-reference table that points at them
// and the trailer. The offsets depend on where the padding ends.
std::string pdf_tail(const std::string& invoice_number, std::uint64_t tail_start) {
  const std::string content = fmt::format("BT /F1 18 Tf 72 770 Td (Rechnung {}) Tj ET\n", invoice_number);
  const std::array<std::string, 5> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R "
      "/Resources << /Font << /F1 5 0 R >> >> >>",
      fmt::format("<< /Length {} >>\nstream\n{}endstream", content.size(), content),
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
  };
  std::string tail;
  std::string xref = fmt::format("xref\n0 {}\n0000000000 65535 f \n", objects.size() + 1);
  for (std::size_t index = 0; index < objects.size(); ++index) {
    xref += fmt::format("{:010} 00000 n \n", tail_start + tail.size());
    tail += fmt::format("{} 0 obj\n{}\nendobj\n", index + 1, objects[index]);
  }
  const std::uint64_t xref_offset = tail_start + tail.size();
  tail += xref;
  tail += fmt::format("trailer\n<< /Size {} /Root 1 0 R >>\nstartxref\n{}\n%%EOF\n", objects.size() + 1,
                      xref_offset);
  return tail;
}

// Comment lines of 64 bytes, each of one letter; the last byte is always a line end so the
// objects start on a fresh line. Copies padding bytes [position, position + out.size()).
void copy_padding(std::uint64_t position, std::uint64_t padding, std::span<char> out) {
  std::size_t written = 0;
  while (written < out.size()) {
    const std::uint64_t line = position / padding_line;
    const std::uint64_t column = position % padding_line;
    const std::size_t length = static_cast<std::size_t>(std::min<std::uint64_t>(padding_line - column, out.size() - written));
    std::array<char, padding_line> text;
    text.fill(static_cast<char>('a' + line % 26));
    text.front() = '%';
    text.back() = '\n';
    std::copy_n(text.begin() + static_cast<std::ptrdiff_t>(column), length, out.begin() + static_cast<std::ptrdiff_t>(written));
    written += length;
    position += length;
  }
  if (position == padding) {
    out.back() = '\n';
  }
}

}  // namespace

PdfBody::PdfBody(const std::string& invoice_number, std::uint64_t requested_size)
    : head_("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n") {
  tail_ = pdf_tail(invoice_number, head_.size());
  if (requested_size <= size()) {
    return;
  }
  // The tail's length grows with the digits of its offsets; two rounds settle it.
  for (int round = 0; round < 3 && size() != requested_size; ++round) {
    padding_ = requested_size - head_.size() - tail_.size();
    tail_ = pdf_tail(invoice_number, head_.size() + padding_);
  }
}

void PdfBody::read(std::uint64_t offset, std::span<char> out) const {
  const std::uint64_t padding_end = head_.size() + padding_;
  while (!out.empty()) {
    std::size_t length = 0;
    if (offset < head_.size()) {
      length = static_cast<std::size_t>(std::min<std::uint64_t>(head_.size() - offset, out.size()));
      std::copy_n(head_.begin() + static_cast<std::ptrdiff_t>(offset), length, out.begin());
    } else if (offset < padding_end) {
      length = static_cast<std::size_t>(std::min<std::uint64_t>(padding_end - offset, out.size()));
      copy_padding(offset - head_.size(), padding_, out.first(length));
    } else {
      length = out.size();
      std::copy_n(tail_.begin() + static_cast<std::ptrdiff_t>(offset - padding_end), length, out.begin());
    }
    offset += length;
    out = out.subspan(length);
  }
}

}  // namespace tavrell_downloader::test_portal
