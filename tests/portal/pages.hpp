#pragma once

#include <cstddef>
#include <string>

#include "portal/model.hpp"

// The portal's pages as HTML text, in the portal's own vocabulary: the German texts, form
// fields, CSS classes and links that a client reads.
namespace tavrell_downloader::test_portal::pages {

inline constexpr const char* rejection_text =
    "Es konnten leider keine gültigen Kundendaten gefunden werden. Bitte prüfen Sie Ihre Eingabe.";

// The start page of a visitor who is not signed in, with the sign-in form; with the
// rejection warning when `rejected`.
std::string start_page(bool rejected);

// The start page of a signed-in customer.
std::string signed_in_start_page(const Account& account);

// An answer to the sign-in form that shows neither the status text nor a rejection.
std::string unrecognized_page();

// One page (1-based) of the order overview with `limit` orders per page.
std::string overview_page(const Account& account, std::size_t page, std::size_t limit);

// The detail page of an order; `order` null gives the page of an unknown order.
std::string detail_page(const Account& account, const Order* order);

// A plain error page for a status without a page of its own.
std::string status_page(int status);

}  // namespace tavrell_downloader::test_portal::pages
