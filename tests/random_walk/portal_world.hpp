#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "calendar/date.hpp"
#include "portal/model.hpp"

// The truth on the portal's side of a walk: the account's orders and invoices as the walk
// built them, and every body each invoice was ever served with, since a file on disk may hold
// any of them.
namespace tavrell_downloader::random_walk {

struct InvoiceTruth {
  std::string id;
  std::filesystem::path name;         // where the program files it, below the invoice folder
  std::vector<std::string> versions;  // every body served for it, the current one last
};

struct DateSpan {
  calendar::Date first;
  calendar::Date last;
  bool contains(calendar::Date date) const;
};

class PortalWorld {
 public:
  PortalWorld(calendar::Date today, std::string customer_number, std::string password);

  const test_portal::Model& model() const { return model_; }
  calendar::Date today() const { return today_; }
  // The range "Download new invoices" reads: from January 1 of this year (of last year until
  // the end of March) to today.
  DateSpan recent_span() const;

  // Each change returns what it did, in words for the step list.
  std::string add_order(std::uint32_t pick, std::uint32_t variant);
  std::string finalize_invoice(std::uint32_t pick);
  std::string regenerate_invoice(std::uint32_t pick);
  std::string add_colliding_invoice(std::uint32_t pick);
  std::string repaginate(std::uint32_t pick);

  const InvoiceTruth* invoice(std::string_view id) const;
  // The invoice one of whose bodies `bytes` is; bodies are never shared between invoices.
  const InvoiceTruth* owner_of(std::string_view bytes) const;
  // The final invoices of the orders in `span`, each once, in the order the program meets
  // them: newest order first, then page order.
  std::vector<const InvoiceTruth*> final_invoices(const DateSpan& span) const;
  // Orders in `span` whose page offers no invoice at all, which the program warns about.
  std::size_t orders_without_invoices(const DateSpan& span) const;
  // Whether another invoice is filed under the same name.
  bool collides(const InvoiceTruth& invoice) const;
  // The years that have orders, oldest first; `pick` chooses one, or this year when none.
  int pick_year(std::uint32_t pick) const;

 private:
  test_portal::Account& account() { return model_.accounts.front(); }
  const test_portal::Account& account() const { return model_.accounts.front(); }
  // A new invoice, with a body no other invoice has ever had.
  test_portal::Invoice new_invoice(const test_portal::Order& order, std::string number,
                                   test_portal::InvoiceKind kind);
  void serve_new_body(test_portal::Invoice& invoice, const test_portal::Order& order);
  std::string next_number(calendar::Date date);

  calendar::Date today_;
  test_portal::Model model_;
  std::map<std::string, InvoiceTruth, std::less<>> invoices_;
  std::map<std::string, std::string, std::less<>> owners_;  // body to invoice id
  int serial_ = 0;
  std::uint64_t next_size_ = 2'000;
};

}  // namespace tavrell_downloader::random_walk
