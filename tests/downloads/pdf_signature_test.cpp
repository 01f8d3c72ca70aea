#include "downloads/pdf_signature.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavrell_downloader::downloads {
namespace {

// Feeds `body` cut at `first_cut` and then in pieces of `piece` bytes; returns after how many
// body bytes the check refused it (the bytes of the refused chunk not counted), or nothing
// when the whole body passed.
std::optional<std::size_t> refused_after(std::string_view body, std::size_t first_cut, std::size_t piece) {
  PdfPrefix prefix;
  std::size_t position = 0;
  std::size_t size = std::min(first_cut, body.size());
  while (position < body.size()) {
    const auto chunk = body.substr(position, size);
    if (!validate_pdf_header(prefix, chunk)) return position;
    position += chunk.size();
    size = piece;
  }
  if (!ensure_pdf_header_complete(prefix)) return position;
  return std::nullopt;
}

TEST(PdfSignature, JudgesTheFirstFiveBytesWhateverTheChunking) {
  struct Case {
    std::string body;
    bool accepted;
  };
  const Case cases[] = {
      {"%PDF-1.7\n%\xE2\xE3\n", true}, {"%PDF-", true},  {"%PDF", false},     {"", false},
      {"%pdf-1.7", false},             {"%PDF!1.7", false}, {" %PDF-1.7", false}, {"<html>%PDF-", false},
  };
  for (const auto& c : cases) {
    for (std::size_t first_cut = 0; first_cut <= c.body.size(); ++first_cut) {
      for (const std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{64}}) {
        const auto refused = refused_after(c.body, first_cut, piece);
        EXPECT_EQ(!refused, c.accepted) << c.body << " cut at " << first_cut << " in pieces of " << piece;
        // The chunk that completes a wrong signature is refused before it is written.
        if (refused && c.body.size() >= 5) {
          EXPECT_LT(*refused, 5u) << c.body;
        }
      }
    }
  }
}

TEST(PdfSignature, AnEmptyChunkChangesNothing) {
  PdfPrefix prefix;
  ASSERT_TRUE(validate_pdf_header(prefix, "%PD"));
  ASSERT_TRUE(validate_pdf_header(prefix, ""));
  EXPECT_EQ(prefix.bytes(), "%PD");
  ASSERT_TRUE(validate_pdf_header(prefix, "F-and more"));
  EXPECT_EQ(prefix.bytes(), "%PDF-");
  EXPECT_TRUE(validate_pdf_header(prefix, "anything at all"));
}

}  // namespace
}  // namespace tavrell_downloader::downloads
