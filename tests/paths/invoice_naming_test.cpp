#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <variant>

#include "paths/app_paths.hpp"
#include "support/temp_dir.hpp"

namespace tavrell_downloader::paths {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;
using testing::TempDir;

constexpr calendar::Date march_15{year{2024}, month{3}, day{15}};

struct NamingCase {
  std::string input;
  std::variant<std::string, PathError::Kind> expected;  // the relative path, or the error
};

template <typename Build>
void check(const NamingCase& c, Build build) {
  auto result = build(c.input);
  if (const auto* path = std::get_if<std::string>(&c.expected)) {
    ASSERT_TRUE(result.has_value()) << result.error().message();
    EXPECT_EQ(*result, fs::path{*path});
    EXPECT_LE(result->filename().native().size(), 255U);
  } else {
    ASSERT_FALSE(result.has_value()) << *result;
    EXPECT_EQ(result.error().kind(), std::get<PathError::Kind>(c.expected));
  }
}

TEST(NumberedInvoiceRelativePath, AcceptsDigitsHyphenDigitsUpTo255Bytes) {
  using enum PathError::Kind;
  const NamingCase cases[] = {
      {"123456-1", "2024/2024-03-15_123456-1.pdf"},
      {"0-0", "2024/2024-03-15_0-0.pdf"},
      {std::string(238, '1') + "-1", "2024/2024-03-15_" + std::string(238, '1') + "-1.pdf"},  // 240 bytes
      {std::string(239, '1') + "-1", InvoiceNumberTooLong},                                     // 241 bytes
      {"-1", InvalidInvoiceNumber},
      {"123-", InvalidInvoiceNumber},
      {"12-3-4", InvalidInvoiceNumber},
      {"12a-3", InvalidInvoiceNumber},
      {"123", InvalidInvoiceNumber},
      {"", InvalidInvoiceNumber},
      {" 123-1", InvalidInvoiceNumber},
      {"123-1 ", InvalidInvoiceNumber},
      {"\xef\xbc\x91\xef\xbc\x92-\xef\xbc\x93", InvalidInvoiceNumber},  // full-width digits
      {"../1-1", InvalidInvoiceNumber},
      {"1-1/x", InvalidInvoiceNumber},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    check(c, [](std::string_view n) { return AppPaths::numbered_invoice_relative_path(march_15, n); });
  }
}

TEST(FallbackInvoiceRelativePath, EscapesEveryByteButLowerCaseDigitsAndHyphen) {
  using enum PathError::Kind;
  const NamingCase cases[] = {
      {"abc-123", "2024/2024-03-15_invoice-abc-123.pdf"},
      {"R2024_17", "2024/2024-03-15_invoice-~522024~5F17.pdf"},
      {"\xc3\xa4", "2024/2024-03-15_invoice-~C3~A4.pdf"},
      {"A", "2024/2024-03-15_invoice-~41.pdf"},
      {"a", "2024/2024-03-15_invoice-a.pdf"},
      {"~", "2024/2024-03-15_invoice-~7E.pdf"},
      {"../x y.", "2024/2024-03-15_invoice-~2E~2E~2Fx~20y~2E.pdf"},
      {std::string(232, 'a'), "2024/2024-03-15_invoice-" + std::string(232, 'a') + ".pdf"},
      {std::string(233, 'a'), InvoiceIdTooLong},
      {std::string(77, 'A'), [] {
         std::string escaped;
         for (int i = 0; i < 77; ++i) escaped += "~41";
         return "2024/2024-03-15_invoice-" + escaped + ".pdf";
       }()},
      {std::string(78, 'A'), InvoiceIdTooLong},
      {"", EmptyInvoiceId},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    check(c, [](std::string_view id) { return AppPaths::fallback_invoice_relative_path(march_15, id); });
  }
}

TEST(InvoiceNaming, TakesTheYearFromTheOrderDate) {
  const calendar::Date new_years_eve{year{2023}, month{12}, day{31}};
  EXPECT_EQ(AppPaths::numbered_invoice_relative_path(new_years_eve, "1-2"), fs::path{"2023/2023-12-31_1-2.pdf"});
  EXPECT_EQ(AppPaths::fallback_invoice_relative_path(new_years_eve, "x"),
            fs::path{"2023/2023-12-31_invoice-x.pdf"});
}

TEST(PrepareInvoiceYearDirectory, CreatesTheYearFolderAndAcceptsAnExistingOne) {
  TempDir root;
  const AppPaths paths{root / "data", root / "Downloads" / "Tavrell"};
  const calendar::Date date{year{2023}, month{12}, day{31}};

  auto first = paths.prepare_invoice_year_directory(date);
  ASSERT_TRUE(first.has_value()) << first.error().message();
  EXPECT_EQ(*first, root / "Downloads" / "Tavrell" / "2023");
  EXPECT_TRUE(fs::is_directory(*first));

  auto again = paths.prepare_invoice_year_directory(date);
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ(*again, *first);
}

TEST(PrepareInvoiceYearDirectory, ReportsTheCauseWhenAFileIsInTheWay) {
  TempDir root;
  std::ofstream{root / "Tavrell"} << "not a folder";
  const AppPaths paths{root / "data", root / "Tavrell"};

  auto result = paths.prepare_invoice_year_directory(calendar::Date{year{2024}, month{1}, day{1}});
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().kind(), PathError::Kind::CreateInvoiceDirectory);
  EXPECT_TRUE(result.error().cause());
}

}  // namespace
}  // namespace tavrell_downloader::paths
