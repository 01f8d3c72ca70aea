#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What the test portal knows: customer accounts with their orders and invoices. Tests build
// a Model, hand it to the TestPortal and may change it while the portal runs.
namespace tavrell_downloader::test_portal {

enum class InvoiceKind { Final, Preliminary };

struct Invoice {
  std::string id;      // the value of "j" in the download URL and the first showRechnung argument
  std::string number;  // the invoice number in the suggested file name "Rechnung_<number>.pdf"
  InvoiceKind kind = InvoiceKind::Final;
  // Size of the generated PDF in bytes; 0 means the natural size of the smallest document.
  std::uint64_t size = 0;

  bool operator==(const Invoice&) const = default;
};

struct Order {
  std::string order_number;
  std::string job_number;
  std::chrono::year_month_day date;
  std::optional<std::string> reference;
  std::string status = "Versendet";
  std::string nid;  // the "nId" of the detail page
  std::vector<Invoice> invoices;

  bool operator==(const Order&) const = default;
};

struct Account {
  std::string customer_number;
  std::string email;
  std::string password;
  std::vector<Order> orders;  // any order; the overview sorts them newest first

  bool operator==(const Account&) const = default;
};

// How the portal answers an accepted sign-in form.
enum class LoginAnswer {
  SignedInPage,       // the start page, now signed in
  RedirectToAccount,  // 302 to the account page
  Unrecognized,       // a page without status text (the session is signed in all the same)
};

struct Model {
  std::vector<Account> accounts;
  LoginAnswer login_answer = LoginAnswer::SignedInPage;
  // Page size of the overview when the request carries no valid "limit".
  std::size_t default_page_size = 10;
  // Orders per overview page whatever the request's "limit" asks for, as a portal that
  // ignores the parameter shows them; none: the request decides.
  std::optional<std::size_t> fixed_page_size{};

  bool operator==(const Model&) const = default;
};

// The account whose customer number (exactly) or e-mail address (ignoring ASCII case)
// equals the identifier and whose password matches; its index in `model.accounts`.
std::optional<std::size_t> find_account(const Model& model, const std::string& identifier,
                                        const std::string& password);

// The account's orders, newest first; orders of the same day keep the model's order.
std::vector<Order> orders_newest_first(const Account& account);

const Order* find_order_by_nid(const Account& account, const std::string& nid);

const Invoice* find_invoice(const Account& account, const std::string& id);

}  // namespace tavrell_downloader::test_portal
