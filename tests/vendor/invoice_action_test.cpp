#include "vendor/invoices/invoice_action.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tavrell_downloader::vendor::invoices {
namespace {

using Variant = VendorError::Variant;

TEST(ParseInvoiceOnclick, FollowsTheStrictGrammar) {
  struct Case {
    std::string onclick;
    std::optional<std::string> id;  // nullopt: the error below
    Variant error = Variant::MalformedInvoiceAction;
  };
  const Case cases[] = {
      {"showRechnung('R-1001', '')", "R-1001"},
      {"  showRechnung ( 'R-1001' , '' ) ;  ", "R-1001"},
      {"showRechnung('R-1001','');", "R-1001"},
      {"\u00a0showRechnung(\u2003'R-1001',\u00a0'')\u3000", "R-1001"},
      {"showRechnung('R 1&2', '')", "R 1&2"},
      {"showRechnung('R-1001', 'abc')", std::nullopt, Variant::UnsupportedInvoiceSessionArgument},
      {"showRechnung('R-1001')", std::nullopt},
      {"showRechnung('R-1001', '') x", std::nullopt},
      {"showRechnung('R-1001', '');;", std::nullopt},
      {"javascript:showRechnung('R-1001', '')", std::nullopt, Variant::UnrecognizedInvoiceAction},
      {"ShowRechnung('R-1001', '')", std::nullopt, Variant::UnrecognizedInvoiceAction},
      {"", std::nullopt, Variant::UnrecognizedInvoiceAction},
      {"showRechnung('', '')", std::nullopt},
      {"showRechnung('R\t1', '')", std::nullopt},
      {"showRechnung('R\\1', '')", std::nullopt},
      {"showRechnung('R\u00851', '')", std::nullopt},
      {"showRechnung('R-\xff" "1', '')", std::nullopt},
      {"showRechnung('R-\xed\xa0\x80', '')", std::nullopt},
      {"showRechnung(\"R-1001\", '')", std::nullopt},
      {"showRechnung('R-1001, '')", std::nullopt},
      {"showRechnung('R-1001', ''", std::nullopt},
      {"showRechnung", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto result = parse_invoice_onclick(c.onclick);
    if (c.id) {
      ASSERT_TRUE(result.has_value()) << c.onclick << ": " << result.error().message();
      EXPECT_EQ(*result, *c.id);
    } else {
      ASSERT_FALSE(result.has_value()) << c.onclick;
      EXPECT_EQ(result.error().variant(), c.error) << c.onclick;
    }
  }
}

TEST(ParseSingleQuotedLiteral, EndsAtTheNextQuoteWithoutEscapes) {
  const auto literal = parse_single_quoted_literal("'a\\'b'");
  ASSERT_TRUE(literal.has_value());
  EXPECT_EQ(literal->value, "a\\");
  EXPECT_EQ(literal->rest, "b'");
  EXPECT_FALSE(parse_single_quoted_literal("a'").has_value());
  EXPECT_FALSE(parse_single_quoted_literal("'a").has_value());
}

}  // namespace
}  // namespace tavrell_downloader::vendor::invoices
