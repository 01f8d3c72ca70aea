#include "vendor/invoices/invoice_filename.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavrell_downloader::vendor::invoices {
namespace {

using Issue = InvoiceFilenameIssue::Variant;
using Result = std::expected<std::string, InvoiceFilenameIssue>;

web::http::HeaderFields disposition(std::vector<std::string> values) {
  std::vector<web::http::HeaderField> fields{{"Content-Type", "application/pdf"}};
  for (auto& value : values) fields.push_back({"Content-Disposition", std::move(value)});
  return web::http::HeaderFields(std::move(fields));
}

std::string filename_of_length(std::size_t bytes, std::string_view prefix = "Rechnung_") {
  // prefix + digits + "-1.pdf", padded with digits to the wanted length.
  const std::size_t digits = bytes - prefix.size() - std::string_view("-1.pdf").size();
  return std::string(prefix) + std::string(digits, '7') + "-1.pdf";
}

TEST(InvoiceNumberFromHeaders, ReadsOnlyWellFormedDispositions) {
  struct Case {
    std::string value;
    Result expected;
  };
  const Case cases[] = {
      {R"(attachment; filename="Rechnung_12345-6.pdf")", "12345-6"},
      {"inline;filename=Rechnung_12345-6.pdf", "12345-6"},
      {R"(ATTACHMENT; FILENAME = "Rechnung_12345-6.pdf")", "12345-6"},
      {"attachment ; filename=Rechnung_12345-6.pdf", "12345-6"},
      {R"(attachment; filename="Rechnung_12345-6.pdf";)", std::unexpected(Issue::MalformedHeader)},
      {"attachment", std::unexpected(Issue::MalformedHeader)},
      {R"(form-data; filename="Rechnung_1-2.pdf")", std::unexpected(Issue::MalformedHeader)},
      {R"(attachment; filename="Rechnung_1-2.pdf"; size=1024)", std::unexpected(Issue::MalformedHeader)},
      {R"(attachment; filename="")", std::unexpected(Issue::MalformedHeader)},
      {R"(attachment; filename=")", std::unexpected(Issue::MalformedHeader)},
      {R"(attachment; filename="Rechnung_1\"2.pdf")", std::unexpected(Issue::MalformedHeader)},
      {R"(attachment; filename=Rechnung"1-2.pdf)", std::unexpected(Issue::MalformedHeader)},
      {"attachment; filename", std::unexpected(Issue::MalformedHeader)},
      {"attachment; filename*=UTF-8''Rechnung_1-2.pdf", std::unexpected(Issue::UnsupportedExtendedFilename)},
      {"attachment; filename=Rechnung_1-2.pdf; filename*=UTF-8''x.pdf",
       std::unexpected(Issue::UnsupportedExtendedFilename)},
      {"attachment; filename=Rechnung_1-2.pdf; filename=Rechnung_1-2.pdf",
       std::unexpected(Issue::ConflictingFilenames)},
      {R"(attachment; filename="../Rechnung_1-2.pdf")", std::unexpected(Issue::UnsafeFilename)},
      {R"(attachment; filename="..\x")", std::unexpected(Issue::MalformedHeader)},
      {R"(attachment; filename=..\x)", std::unexpected(Issue::UnsafeFilename)},
      {R"(attachment; filename="..")", std::unexpected(Issue::UnsafeFilename)},
      {R"(attachment; filename=".")", std::unexpected(Issue::UnsafeFilename)},
      {R"(attachment; filename="Rechnung_1-2.PDF")", std::unexpected(Issue::UnrecognizedFormat)},
      {R"(attachment; filename="rechnung_1-2.pdf")", std::unexpected(Issue::UnrecognizedFormat)},
      {R"(attachment; filename="Rechnung_.pdf")", std::unexpected(Issue::UnrecognizedFormat)},
      {R"(attachment; filename="Rechnung_1-2-3.pdf")", std::unexpected(Issue::UnrecognizedFormat)},
      {"attachment; filename=\"Rechnung_\xef\xbc\x91-2.pdf\"", std::unexpected(Issue::MalformedHeader)},
      {"attachment;\tfilename=Rechnung_1-2.pdf", std::unexpected(Issue::MalformedHeader)},
      {"attachment; filename=" + filename_of_length(253), filename_of_length(253).substr(9, 253 - 13)},
      {"attachment; filename=" + filename_of_length(254), std::unexpected(Issue::FilenameTooLong)},
      {"attachment; filename=" + filename_of_length(255), std::unexpected(Issue::FilenameTooLong)},
      {"attachment; filename=" + filename_of_length(300, "x"), std::unexpected(Issue::FilenameTooLong)},
      {"attachment; filename=" + filename_of_length(254, "Invoice__"), std::unexpected(Issue::UnrecognizedFormat)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(invoice_number_from_headers(disposition({c.value})), c.expected) << c.value;
  }
}

TEST(InvoiceNumberFromHeaders, NeedsExactlyOneDispositionField) {
  EXPECT_EQ(invoice_number_from_headers(disposition({})),
            Result(std::unexpected(Issue::MissingFilename)));
  const std::string value = R"(attachment; filename="Rechnung_1-2.pdf")";
  EXPECT_EQ(invoice_number_from_headers(disposition({value, value})),
            Result(std::unexpected(Issue::ConflictingHeaders)));
}

TEST(InvoiceFilenameIssue, MessagesAreClausesForTheNamingWarning) {
  EXPECT_EQ(InvoiceFilenameIssue(Issue::MissingFilename).message(),
            "the response did not include a filename");
  EXPECT_EQ(InvoiceFilenameIssue(Issue::FilenameTooLong).message(),
            "the response filename was too long");
}

}  // namespace
}  // namespace tavrell_downloader::vendor::invoices
