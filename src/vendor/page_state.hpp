#pragma once

#include <string_view>

#include "web/html/document.hpp"

namespace tavrell_downloader::vendor {

// What a portal page says about the session it was shown to.
enum class PageState {
  // The signed-in status text and a complete logout form.
  SignedIn,
  // The portal's warning that no valid customer data was found.
  Rejected,
  Unrecognized,
};

// Classifies one HTML page. The rejection warning wins over the signed-in status.
PageState page_state(std::string_view html);

// The same for a page already parsed, so that readers of a page parse it once.
PageState page_state(const web::html::Document& page);

}  // namespace tavrell_downloader::vendor
