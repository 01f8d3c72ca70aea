#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace tavrell_downloader::test_portal {

// A small, valid one-page PDF that says which invoice it is, padded with comment lines to
// any requested size. Any byte range can be produced on its own, so an invoice of gigabytes
// is streamed without ever being held in memory.
class PdfBody {
 public:
  // `requested_size` 0, or below the natural size, gives the natural size.
  PdfBody(const std::string& invoice_number, std::uint64_t requested_size);

  std::uint64_t size() const { return head_.size() + padding_ + tail_.size(); }

  // Fills `out` with the bytes from `offset` on; the range must lie within size().
  void read(std::uint64_t offset, std::span<char> out) const;

 private:
  std::string head_;
  std::uint64_t padding_ = 0;
  std::string tail_;
};

}  // namespace tavrell_downloader::test_portal
