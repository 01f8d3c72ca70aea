#include "portal/sample_model.hpp"

#include <fmt/format.h>

#include <array>

namespace tavrell_downloader::test_portal {
namespace {

using std::chrono::days;
using std::chrono::sys_days;
using std::chrono::year_month_day;

constexpr std::array<const char*, 5> references = {"Flyer Sommerfest", "Visitenkarten Team", "Broschüre Herbst",
                                                   "Plakate Messe", "Briefpapier"};

// `count` dates spread evenly from January 1 of `year` to `last`, newest last.
std::vector<year_month_day> spread_dates(std::chrono::year year, sys_days last, int count) {
  const sys_days first = sys_days(year / std::chrono::January / 1);
  const auto span = (last - first).count() + 1;
  std::vector<year_month_day> dates;
  for (int index = 0; index < count; ++index) {
    dates.emplace_back(first + days((2 * index + 1) * span / (2 * count)));
  }
  return dates;
}

Order sample_order(int serial, year_month_day date, bool newest_few, std::uint64_t invoice_size) {
  const int year = static_cast<int>(date.year());
  Order order;
  order.order_number = fmt::format("{}{:05}", year, serial);
  order.job_number = fmt::format("A-{}-{:04}", year % 100, serial);
  order.date = date;
  if (serial % 3 == 0) {
    order.reference = references[static_cast<std::size_t>(serial) % references.size()];
  }
  order.nid = fmt::format("{}", 880000 + serial);
  const std::string number = fmt::format("{}{:04}-{}", year % 100, serial, serial % 9 + 1);
  if (newest_few) {
    order.status = "In Bearbeitung";
  } else if (serial % 10 == 0) {
    order.status = "In Produktion";
    order.invoices.push_back({fmt::format("VR{}{:05}", year, serial), number, InvoiceKind::Preliminary, invoice_size});
  } else {
    order.invoices.push_back({fmt::format("RE{}{:05}", year, serial), number, InvoiceKind::Final, invoice_size});
    if (serial % 7 == 0) {
      order.invoices.push_back(
          {fmt::format("VR{}{:05}", year, serial), number, InvoiceKind::Preliminary, invoice_size});
    }
  }
  return order;
}

}  // namespace

Model sample_model(const SampleOptions& options) {
  Account account{sample_customer_number, sample_email, sample_password, {}};
  const sys_days today{options.today};
  const int total = options.years * options.orders_per_year;
  // The newest orders are still being worked on and have no invoice yet.
  const int first_open = total - 1;
  int serial = 0;
  for (int back = options.years - 1; back >= 0; --back) {
    const std::chrono::year year = options.today.year() - std::chrono::years(back);
    const sys_days last = back == 0 ? today : sys_days(year / std::chrono::December / 31);
    for (const year_month_day& date : spread_dates(year, last, options.orders_per_year)) {
      ++serial;
      account.orders.push_back(sample_order(serial, date, serial >= first_open, options.invoice_size));
    }
  }
  Model model;
  model.accounts.push_back(std::move(account));
  return model;
}

Model three_order_model(std::chrono::year_month_day today, const std::string& password) {
  const auto final_invoice = [](std::string id, std::string number) {
    return Invoice{std::move(id), std::move(number), InvoiceKind::Final, 0};
  };
  const int year = static_cast<int>(today.year());
  Account account{sample_customer_number, "kunde@example.com", password, {}};
  account.orders.push_back({fmt::format("{}00002", year), "A-2", today, std::nullopt, "Versendet", "880002",
                            {final_invoice("RE-2", "26002-2")}});
  account.orders.push_back({fmt::format("{}00001", year), "A-1", today.year() / std::chrono::January / 2,
                            std::nullopt, "Versendet", "880001", {final_invoice("RE-1", "26001-1")}});
  account.orders.push_back({"202400003", "A-3", std::chrono::year(2024) / std::chrono::June / 3, std::nullopt,
                            "Versendet", "880003", {final_invoice("RE-3", "24003-3")}});
  return Model{{account}};
}

}  // namespace tavrell_downloader::test_portal
