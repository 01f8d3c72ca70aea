#include "portal/model.hpp"

#include <algorithm>

namespace tavrell_downloader::test_portal {
namespace {

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equal_ignoring_ascii_case(const std::string& a, const std::string& b) {
  return std::ranges::equal(a, b, [](char x, char y) { return ascii_lower(x) == ascii_lower(y); });
}

}  // namespace

std::optional<std::size_t> find_account(const Model& model, const std::string& identifier,
                                        const std::string& password) {
  for (std::size_t index = 0; index < model.accounts.size(); ++index) {
    const Account& account = model.accounts[index];
    const bool known = identifier == account.customer_number ||
                       (!account.email.empty() && equal_ignoring_ascii_case(identifier, account.email));
    if (known && !identifier.empty() && password == account.password) {
      return index;
    }
  }
  return std::nullopt;
}

std::vector<Order> orders_newest_first(const Account& account) {
  std::vector<Order> orders = account.orders;
  std::ranges::stable_sort(orders, [](const Order& a, const Order& b) { return a.date > b.date; });
  return orders;
}

const Order* find_order_by_nid(const Account& account, const std::string& nid) {
  auto found = std::ranges::find(account.orders, nid, &Order::nid);
  return found == account.orders.end() ? nullptr : &*found;
}

const Invoice* find_invoice(const Account& account, const std::string& id) {
  for (const Order& order : account.orders) {
    auto found = std::ranges::find(order.invoices, id, &Invoice::id);
    if (found != order.invoices.end()) {
      return &*found;
    }
  }
  return nullptr;
}

}  // namespace tavrell_downloader::test_portal
