#pragma once

#include <string>
#include <string_view>

// Small portal pages for the page readers' tests: a signed-in frame around the content the
// test is about, so that each case shows only what it varies.
namespace tavrell_downloader::vendor::testing {

inline std::string signed_in_page(std::string_view content) {
  return std::string(R"(<html><body><header><span>Sie sind angemeldet</span>
<form name="formLogout" method="post" action="/"><input type="hidden" name="DoLogOut" value="1">
<input type="submit" name="LogOut" value="Abmelden"></form></header>)") +
         std::string(content) + "</body></html>";
}

struct RowFields {
  std::string order_number = "B-1";
  std::string job_number = "A-1";
  std::string date = "01.03.2024";
  std::string reference = "Flyer";
  std::string status = "Versendet";
  std::string detail_href = "/konto_tracking_detail.htm?nId=1";
};

inline std::string pair(std::string_view label, std::string_view value) {
  return "<div class=\"clearfix\"><span class=\"order-label\">" + std::string(label) +
         "</span><span class=\"order-value\">" + std::string(value) + "</span></div>";
}

inline std::string order_row(const RowFields& row) {
  return "<div class=\"tracking-order-body\"><div class=\"order-label-value-container\">" +
         pair("Bestell-Nr.:", row.order_number) + pair("Auftrags-Nr.:", row.job_number) +
         pair("Eingangsdatum:", row.date) + pair("Referenz:", row.reference) +
         "</div><div class=\"tracking-order-items row\"><div class=\"col-4\">"
         "<span class=\"order-label\">Auftragsstatus:</span><span class=\"order-value\">" +
         row.status +
         "</span></div></div><div class=\"order-action-links\">"
         "<a title=\"Auftragsdetails ansehen\" href=\"" +
         row.detail_href + "\">Details</a></div></div>";
}

inline std::string next_link(std::string_view href, std::string_view extra_class = "") {
  return "<div class=\"tracking-order-pagination\"><ul class=\"pagination\"><li><a class=\"" +
         std::string(extra_class) + "\" href=\"" + std::string(href) +
         "\"><i class=\"fa fa-chevron-right\"></i></a></li></ul></div>";
}

inline std::string empty_result_block() {
  return "<div class=\"mt-20\"><h1>ERGEBNISSE (0)</h1><p>Keine Ergebnisse gefunden! Bitte "
         "verwenden sie eine andere Auftragsnummer.</p></div>";
}

// The overview frame: heading, search form and filter, then `filter_siblings` beside the
// filter (where the empty-result block lives), then the rows and pagination.
inline std::string overview_page(std::string_view rows_and_links,
                                 std::string_view filter_siblings = "") {
  return signed_in_page(
      "<div class=\"tracking-order-container\"><h1>Meine Bestellungen</h1>"
      "<form id=\"orderSearchForm\" method=\"POST\" action=\"/konto_tracking.htm\"></form>"
      "<div class=\"row\"><div class=\"col-12\"><div class=\"order-filter\"></div>" +
      std::string(filter_siblings) + "</div></div>" + std::string(rows_and_links) + "</div>");
}

inline std::string invoice_button(std::string_view icon, std::string_view caption,
                                  std::string_view onclick) {
  return "<button class=\"remove-hover-effect mb-15 p-0\" onclick=\"" + std::string(onclick) +
         "\">" + std::string(icon) + "<span>" + std::string(caption) + "</span></button>";
}

inline constexpr std::string_view final_icon = "<i class=\"fas fa-envelope-open-text\"></i>";
inline constexpr std::string_view preliminary_icon =
    "<i class=\"preliminary-invoice-icon\"><img src=\"x.png\"></i>";

inline std::string detail_page(std::string_view buttons) {
  return signed_in_page("<div class=\"order-action-links mt-25\">" + std::string(buttons) +
                        "</div>");
}

}  // namespace tavrell_downloader::vendor::testing
