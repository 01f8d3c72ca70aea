#include "portal/pages.hpp"

#include <fmt/chrono.h>
#include <fmt/format.h>

#include <algorithm>
#include <vector>

namespace tavrell_downloader::test_portal::pages {
namespace {

std::string escape(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string dotted(const std::chrono::year_month_day& date) {
  return fmt::format("{:02}.{:02}.{:04}", static_cast<unsigned>(date.day()),
                     static_cast<unsigned>(date.month()), static_cast<int>(date.year()));
}

constexpr const char* login_form = R"(<form name="formLogin" method="post" action="/">
  <label for="kundennr">Kundennummer oder E-Mail</label>
  <input type="text" id="kundennr" name="kundennr" value="">
  <label for="kundenpasswort">Passwort</label>
  <input type="password" id="kundenpasswort" name="kundenpasswort" value="">
  <input type="hidden" name="DoLogin" value="1">
  <input type="hidden" name="CurrentUrl" value="/">
  <button type="submit" name="kundenholensubmit" class="btn">Anmelden</button>
</form>)";

std::string signed_in_header(const Account& account) {
  return fmt::format(R"(<div class="account-box">
  <span class="login-status">Sie sind angemeldet</span>
  <b class="customer">Kunde {}</b>
  <form name="formLogout" method="post" action="/">
    <input type="hidden" name="DoLogOut" value="1">
    <input type="submit" name="LogOut" value="Abmelden">
  </form>
</div>)",
                     escape(account.customer_number));
}

std::string layout(const std::string& header, const std::string& main) {
  return fmt::format(R"(<!DOCTYPE html>
<html lang="de">
<head><meta charset="utf-8"><title>Tavrell – Ihre Online-Druckerei</title></head>
<body>
<header class="site-header">
<a class="logo" href="/">Tavrell</a>
{}
</header>
<main class="container">
{}
</main>
<footer class="site-footer"><p>Impressum · Datenschutz · AGB</p></footer>
</body>
</html>
)",
                     header, main);
}

std::string rejection_warning() {
  return fmt::format(R"(<div class="warning-msg-box">
  <div class="waring-text">
    <ul class="warning-items">
      <li class="warning-item">{}</li>
    </ul>
  </div>
</div>)",
                     rejection_text);
}

std::string label_value(const char* label, const std::string& value) {
  return fmt::format(
      R"(<div class="clearfix"><span class="order-label">{}:</span> <span class="order-value">{}</span></div>)",
      label, escape(value));
}

std::string order_row(const Order& order) {
  return fmt::format(R"(<div class="tracking-order-body">
  <div class="tracking-order-items row">
    <div class="col-5">
      <div class="order-label-value-container">
        {}
        {}
        {}
        {}
      </div>
    </div>
    <div class="col-4"><span class="order-label">Auftragsstatus:</span> <span class="order-value">{}</span></div>
    <div class="col-3">
      <div class="order-action-links">
        <a href="/konto_tracking_detail.htm?nId={}" title="Auftragsdetails ansehen" class="btn">Details</a>
      </div>
    </div>
  </div>
</div>
)",
                     label_value("Bestell-Nr.", order.order_number),
                     label_value("Auftrags-Nr.", order.job_number), label_value("Eingangsdatum", dotted(order.date)),
                     label_value("Referenz", order.reference.value_or("")), escape(order.status), escape(order.nid));
}

std::string page_link(std::size_t page, std::size_t limit) {
  return fmt::format("/konto_tracking.htm?page={}&amp;limit={}", page, limit);
}

// Previous arrow, page numbers and next arrow; an arrow without a target is disabled.
std::string pagination(std::size_t page, std::size_t pages, std::size_t limit) {
  std::string links;
  links += page > 1 ? fmt::format(R"(<li><a href="{}"><i class="fas fa-chevron-left"></i></a></li>)",
                                  page_link(page - 1, limit))
                    : R"(<li><a href="#" class="disable-paginate"><i class="fas fa-chevron-left"></i></a></li>)";
  // The first and last page and the current one's neighbours, with a gap mark between, as shops
  // show a long overview: a page never carries a link to each of a thousand others.
  constexpr std::size_t neighbours = 2;
  bool gap = false;
  for (std::size_t number = 1; number <= pages; ++number) {
    const std::size_t distance = number > page ? number - page : page - number;
    if (number != 1 && number != pages && distance > neighbours) {
      if (!gap) links += R"(<li><span>…</span></li>)";
      gap = true;
      continue;
    }
    gap = false;
    links += fmt::format(R"(<li><a href="{}"{}>{}</a></li>)", page_link(number, limit),
                         number == page ? R"( class="active")" : "", number);
  }
  links += page < pages ? fmt::format(R"(<li><a href="{}"><i class="fas fa-chevron-right"></i></a></li>)",
                                      page_link(page + 1, limit))
                        : R"(<li><a href="#" class="disable-paginate"><i class="fas fa-chevron-right"></i></a></li>)";
  return fmt::format(R"(<div class="tracking-order-pagination"><ul class="pagination">{}</ul></div>
)",
                     links);
}

constexpr const char* empty_result = R"(<div class="mt-20">
  <h1>ERGEBNISSE (0)</h1>
  <p>Keine Ergebnisse gefunden! Bitte verwenden sie eine andere Auftragsnummer.</p>
</div>
)";

constexpr const char* search_and_filter = R"(<h1>Meine Bestellungen</h1>
<form id="orderSearchForm" method="post" action="/konto_tracking.htm">
  <input type="text" name="suchbegriff" placeholder="Auftragsnummer">
  <button type="submit" class="btn">Suchen</button>
</form>
<div class="order-filter"><span>Filter:</span> <a href="/konto_tracking.htm">Alle Aufträge</a></div>
)";

std::string invoice_button(const Invoice& invoice) {
  const bool final_invoice = invoice.kind == InvoiceKind::Final;
  return fmt::format(
      R"html(<button type="button" class="btn remove-hover-effect mb-15 p-0" onclick="showRechnung('{}', '')">{} <span>{}</span></button>
)html",
      escape(invoice.id),
      final_invoice ? R"(<i class="fas fa-envelope-open-text"></i>)"
                    : R"(<i class="preliminary-invoice-icon"><img src="/img/rechnung-vorlaeufig.svg" alt=""></i>)",
      final_invoice ? "Rechnung aufrufen" : "vorläufige Rechnung aufrufen");
}

}  // namespace

std::string start_page(bool rejected) {
  return layout(login_form, fmt::format("{}<h1>Willkommen bei Tavrell</h1>\n<p>Bitte melden Sie sich an.</p>",
                                        rejected ? rejection_warning() : ""));
}

std::string signed_in_start_page(const Account& account) {
  return layout(signed_in_header(account),
                R"(<h1>Willkommen zurück</h1>
<p><a href="/konto_tracking.htm">Meine Bestellungen</a></p>)");
}

std::string unrecognized_page() {
  return layout(R"(<div class="account-box"><a href="/konto_tracking.htm">Mein Konto</a></div>)",
                "<h1>Vielen Dank</h1>\n<p>Ihre Anfrage wird bearbeitet.</p>");
}

std::string overview_page(const Account& account, std::size_t page, std::size_t limit) {
  const std::vector<Order> orders = orders_newest_first(account);
  const std::size_t pages = std::max<std::size_t>(1, (orders.size() + limit - 1) / limit);
  const std::size_t first = std::min(orders.size(), (page - 1) * limit);
  const std::size_t last = std::min(orders.size(), first + limit);
  std::string rows;
  for (std::size_t index = first; index < last; ++index) {
    rows += order_row(orders[index]);
  }
  const std::string links = pagination(page, pages, limit);
  return layout(signed_in_header(account),
                fmt::format(R"(<div class="tracking-order-container">
<div class="row">
<div class="col-12">
{}{}{}{}{}</div>
</div>
</div>)",
                            search_and_filter, rows.empty() ? empty_result : "", links, rows, links));
}

std::string detail_page(const Account& account, const Order* order) {
  if (order == nullptr) {
    return layout(signed_in_header(account),
                  "<h1>Auftragsdetails</h1>\n<p>Der Auftrag wurde nicht gefunden.</p>");
  }
  std::string buttons;
  for (const Invoice& invoice : order->invoices) {
    buttons += invoice_button(invoice);
  }
  return layout(signed_in_header(account),
                fmt::format(R"(<h1>Auftragsdetails</h1>
<div class="order-details">
  <p>Bestell-Nr.: {}</p>
  <p>Auftrags-Nr.: {}</p>
  <p>Eingangsdatum: {}</p>
</div>
<div class="order-action-links mt-25">
<a href="/konto_tracking.htm" class="btn">Zurück zur Übersicht</a>
{}</div>)",
                            escape(order->order_number), escape(order->job_number), dotted(order->date), buttons));
}

std::string status_page(int status) {
  return layout(login_form, fmt::format("<h1>Fehler {}</h1>\n<p>Die Seite konnte nicht angezeigt werden.</p>", status));
}

}  // namespace tavrell_downloader::test_portal::pages
