#include <gtest/gtest.h>

#include <string_view>

#include "invoice_number/invoice_number.hpp"

namespace tavrell_downloader::invoice_number {
namespace {

TEST(InvoiceNumber, IsTwoGroupsOfAsciiDigitsJoinedByOneHyphen) {
  for (std::string_view text : {"12345-6", "0-0", "123456-1"}) {
    EXPECT_TRUE(is_valid(text)) << text;
  }
  for (std::string_view text : {"12345", "-6", "12345-", "1-2-3", "12a45-6", "", "-", " 1-2", "1-2 ", "1 -2",
                                "1/2-3", "..-1", "\xef\xbc\x91\xef\xbc\x92-\xef\xbc\x93" /* full-width digits */}) {
    EXPECT_FALSE(is_valid(text)) << text;
  }
}

}  // namespace
}  // namespace tavrell_downloader::invoice_number
