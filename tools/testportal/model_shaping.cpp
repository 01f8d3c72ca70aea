#include "testportal/model_shaping.hpp"

#include <algorithm>
#include <string>
#include <vector>

namespace tavrell_downloader::testportal {

void give_each_order_one_final_invoice(test_portal::Model& model, std::uint64_t invoice_size) {
  for (auto& account : model.accounts) {
    for (auto& order : account.orders) {
      order.status = "Versendet";
      // Digits, a hyphen, digits: the form of the portal's invoice numbers. The order number
      // is unique, so the file names are too.
      const std::string number = order.order_number.substr(2) + "-1";
      order.invoices = {{"RE" + order.order_number, number, test_portal::InvoiceKind::Final, invoice_size}};
    }
  }
}

void keep_oldest_orders_of_year(test_portal::Model& model, std::chrono::year year, std::size_t count) {
  const auto by_date = [](const test_portal::Order& order) { return std::chrono::sys_days(order.date); };
  for (auto& account : model.accounts) {
    std::ranges::stable_sort(account.orders, {}, by_date);
    std::vector<test_portal::Order> kept;
    std::size_t of_year = 0;
    for (auto& order : account.orders) {
      if (order.date.year() != year || of_year++ < count) kept.push_back(std::move(order));
    }
    account.orders = std::move(kept);
  }
}

}  // namespace tavrell_downloader::testportal
