/*
 * Builds and changes the account that the test portal serves, and remembers every body of every
 * final invoice so that files on disk can be traced back to it. The changing methods take plain
 * numbers and reduce them modulo the choices at hand, so the same numbers on the same state give
 * the same change. New invoices and new bodies go through serve_new_body, which keeps the served
 * model and the records in step. Invoice ids come from serial_, which has to be advanced before
 * new_invoice is called. The queries answer from these records and the orders alone.
 */
#include "random_walk/portal_world.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <set>

#include "portal/pdf_body.hpp"

namespace tavrell_downloader::random_walk {
namespace {

namespace fs = std::filesystem;
using std::chrono::days;
using std::chrono::sys_days;
using test_portal::InvoiceKind;

constexpr std::string_view shipped = "Versendet";
constexpr std::string_view in_production = "In Produktion";
constexpr std::string_view in_progress = "In Bearbeitung";

int year_of(calendar::Date date) { return static_cast<int>(date.year()); }

calendar::Date january_first(int year) { return std::chrono::year{year} / std::chrono::January / 1; }

// A day between `first` and `last`, both included.
calendar::Date day_between(calendar::Date first, calendar::Date last, std::uint32_t pick) {
  // The 1 makes `last` reachable and keeps the divisor above zero when both days are the same;
  // `last` must not lie before `first`. January 1 to 31 gives 31, so a pick of 30 is January 31
  // and a pick of 31 is January 1 again.
  const auto span = (sys_days(last) - sys_days(first)).count() + 1;
  return sys_days(first) + days(pick % span);
}

// The body is derived from number and size alone, so two invoices with the same number differ only
// if their sizes do.
std::string body_of(const test_portal::Invoice& invoice) {
  const test_portal::PdfBody body(invoice.number, invoice.size);
  std::string bytes(body.size(), '\0');
  body.read(0, bytes);
  return bytes;
}

bool has_final(const test_portal::Order& order) {
  return std::ranges::any_of(order.invoices, [](const auto& invoice) { return invoice.kind == InvoiceKind::Final; });
}

}  // namespace

bool DateSpan::contains(calendar::Date date) const { return sys_days(first) <= sys_days(date) && sys_days(date) <= sys_days(last); }

PortalWorld::PortalWorld(calendar::Date today, std::string customer_number, std::string password) : today_(today) {
  model_.accounts.push_back({std::move(customer_number), "kunde@example.com", std::move(password), {}});
}

// On March 31, 2024 the span starts on January 1, 2023; a day later it starts on January 1, 2024.
DateSpan PortalWorld::recent_span() const {
  const int year = year_of(today_);
  const bool early_in_year = static_cast<unsigned>(today_.month()) <= 3;
  return {january_first(early_in_year ? year - 1 : year), today_};
}

// Reads serial_ without advancing it. Serial 12 in 2024 gives "240012-4", as 12 % 9 + 1 is 4.
std::string PortalWorld::next_number(calendar::Date date) {
  return fmt::format("{:02}{:04}-{}", year_of(date) % 100, serial_, serial_ % 9 + 1);
}

// Each call takes a size not used before (2000, 2061, 2122 and so on), which is what keeps bodies
// apart even between invoices that share a number.
void PortalWorld::serve_new_body(test_portal::Invoice& invoice, const test_portal::Order& order) {
  invoice.size = next_size_;
  next_size_ += 61;
  // A preliminary invoice gets a size to be served with but no record, so invoice() and owner_of()
  // do not know it.
  if (invoice.kind != InvoiceKind::Final) return;
  // An invoice already known keeps its record and its name, and only gains a version.
  auto [truth, added] = invoices_.try_emplace(invoice.id);
  if (added) {
    truth->second.id = invoice.id;
    truth->second.name = fs::path(std::to_string(year_of(order.date))) /
                         fmt::format("{}_{}.pdf", calendar::format_iso_date(order.date), invoice.number);
  }
  std::string body = body_of(invoice);
  // Copied into owners_ first, because the next line moves the body away.
  owners_.emplace(body, invoice.id);
  truth->second.versions.push_back(std::move(body));
}

// The id uses the current serial, so a final invoice made after a preliminary one has an id of its
// own even with the same number.
test_portal::Invoice PortalWorld::new_invoice(const test_portal::Order& order, std::string number, InvoiceKind kind) {
  test_portal::Invoice invoice{fmt::format("{}{}", kind == InvoiceKind::Final ? "RE" : "VR", serial_), std::move(number),
                               kind, 0};
  serve_new_body(invoice, order);
  return invoice;
}

std::string PortalWorld::add_order(std::uint32_t pick, std::uint32_t variant) {
  const int year = year_of(today_);
  // The fixed entries put orders on today and on both sides of the year boundary; the others
  // spread them over this year, last year and the two years before that.
  const std::array<calendar::Date, 6> dates = {
      today_,
      day_between(january_first(year), today_, pick),
      std::chrono::year{year - 1} / std::chrono::December / 31,
      january_first(year),
      day_between(january_first(year - 1), std::chrono::year{year - 1} / std::chrono::December / 31, pick),
      day_between(january_first(year - 3), std::chrono::year{year - 2} / std::chrono::December / 31, pick),
  };
  ++serial_;
  test_portal::Order order;
  // Must be set before new_invoice runs, since the invoice's file name is built from the order's
  // date. Variant 52 gives 52 % 6 = 4, a day last year, and 52 / 8 = 6, a preliminary invoice
  // only.
  order.date = dates[variant % dates.size()];
  order.order_number = fmt::format("{}{:05}", year_of(order.date), serial_);
  order.job_number = fmt::format("A-{:02}-{:04}", year_of(order.date) % 100, serial_);
  order.nid = std::to_string(880'000 + serial_);
  // Most orders come with their invoice; some have a preliminary one first, some none yet.
  const std::uint32_t kind = (variant / 8) % 10;
  const std::string number = next_number(order.date);
  std::string offered = "no invoice yet";
  if (kind < 6) {
    order.status = shipped;
    order.invoices.push_back(new_invoice(order, number, InvoiceKind::Final));
    offered = "final invoice " + order.invoices.back().id;
  } else if (kind < 8) {
    order.status = in_production;
    order.invoices.push_back(new_invoice(order, number, InvoiceKind::Preliminary));
    offered = "preliminary invoice only";
  } else {
    order.status = in_progress;
  }
  account().orders.push_back(order);
  return fmt::format("order {} of {} with {}", order.order_number, calendar::format_iso_date(order.date), offered);
}

std::string PortalWorld::finalize_invoice(std::uint32_t pick) {
  // The pointers hold because no order is added to the account in this method.
  std::vector<test_portal::Order*> open;
  for (auto& order : account().orders) {
    if (!has_final(order)) open.push_back(&order);
  }
  if (open.empty()) return "no order waits for its invoice";
  test_portal::Order& order = *open[pick % open.size()];
  // The preliminary invoice's number carries over to the final one, as the portal does it.
  const std::string number = order.invoices.empty() ? next_number(order.date) : order.invoices.front().number;
  ++serial_;
  // The preliminary invoice stays in the list, so such an order offers both from now on.
  order.invoices.push_back(new_invoice(order, number, InvoiceKind::Final));
  order.status = shipped;
  return fmt::format("order {} gets final invoice {}", order.order_number, order.invoices.back().id);
}

std::string PortalWorld::regenerate_invoice(std::uint32_t pick) {
  std::vector<std::pair<test_portal::Invoice*, const test_portal::Order*>> finals;
  for (auto& order : account().orders) {
    for (auto& invoice : order.invoices) {
      if (invoice.kind == InvoiceKind::Final) finals.emplace_back(&invoice, &order);
    }
  }
  if (finals.empty()) return "no invoice to regenerate";
  auto [invoice, order] = finals[pick % finals.size()];
  // Id, number and name stay the same, and the earlier bodies remain in the record, so a file
  // downloaded before this change still belongs to the invoice.
  serve_new_body(*invoice, *order);
  return fmt::format("invoice {} gets new bytes", invoice->id);
}

std::string PortalWorld::add_colliding_invoice(std::uint32_t pick) {
  std::vector<const test_portal::Order*> with_final;
  for (const auto& order : account().orders) {
    if (has_final(order)) with_final.push_back(&order);
  }
  if (with_final.empty()) return "no invoice to collide with";
  // A copy, because the push_back below may move the account's orders while final_invoice, which
  // points into this copy, is still needed for the returned text.
  const test_portal::Order original = *with_final[pick % with_final.size()];
  const auto& final_invoice =
      *std::ranges::find_if(original.invoices, [](const auto& invoice) { return invoice.kind == InvoiceKind::Final; });
  ++serial_;
  // The copied date together with the same invoice number produces the same file name; only the
  // serial, and with it the id, differs.
  test_portal::Order order = original;
  order.order_number = fmt::format("{}{:05}", year_of(order.date), serial_);
  order.job_number = fmt::format("A-{:02}-{:04}", year_of(order.date) % 100, serial_);
  order.nid = std::to_string(880'000 + serial_);
  order.invoices = {new_invoice(order, final_invoice.number, InvoiceKind::Final)};
  account().orders.push_back(order);
  return fmt::format("order {} with invoice {} numbered {} like {}", order.order_number, order.invoices.back().id,
                     final_invoice.number, final_invoice.id);
}

std::string PortalWorld::repaginate(std::uint32_t pick) {
  const std::array<std::optional<std::size_t>, 5> sizes = {std::nullopt, 1, 2, 3, 5};
  model_.fixed_page_size = sizes[pick % sizes.size()];
  return model_.fixed_page_size ? fmt::format("{} orders per overview page", *model_.fixed_page_size)
                                : std::string("overview pages as the request asks");
}

const InvoiceTruth* PortalWorld::invoice(std::string_view id) const {
  const auto found = invoices_.find(id);
  return found == invoices_.end() ? nullptr : &found->second;
}

// Only a whole body matches, current or earlier; a file cut short yields nullptr.
const InvoiceTruth* PortalWorld::owner_of(std::string_view bytes) const {
  const auto found = owners_.find(bytes);
  return found == owners_.end() ? nullptr : invoice(found->second);
}

std::vector<const InvoiceTruth*> PortalWorld::final_invoices(const DateSpan& span) const {
  std::vector<const InvoiceTruth*> found;
  std::set<std::string> seen;
  for (const auto& order : test_portal::orders_newest_first(account())) {
    if (!span.contains(order.date)) continue;
    for (const auto& offered : order.invoices) {
      // The lookup finds a record for each of these, since final invoices are made through
      // serve_new_body.
      if (offered.kind == InvoiceKind::Final && seen.insert(offered.id).second) found.push_back(invoice(offered.id));
    }
  }
  return found;
}

// An order with only a preliminary invoice is not counted, since its list is not empty.
std::size_t PortalWorld::orders_without_invoices(const DateSpan& span) const {
  return static_cast<std::size_t>(std::ranges::count_if(
      account().orders, [&](const auto& order) { return span.contains(order.date) && order.invoices.empty(); }));
}

bool PortalWorld::collides(const InvoiceTruth& truth) const {
  return std::ranges::any_of(invoices_, [&](const auto& entry) {
    return entry.first != truth.id && entry.second.name == truth.name;
  });
}

int PortalWorld::pick_year(std::uint32_t pick) const {
  std::set<int> years;
  for (const auto& order : account().orders) years.insert(year_of(order.date));
  if (years.empty()) return year_of(today_);
  // The set holds each year once, in order: with 2022, 2023 and 2024 a pick of 4 gives 4 % 3 = 1,
  // thus 2023.
  return *std::next(years.begin(), static_cast<std::ptrdiff_t>(pick % years.size()));
}

}  // namespace tavrell_downloader::random_walk
