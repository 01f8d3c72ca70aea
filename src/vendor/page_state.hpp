#pragma once

#include <string_view>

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

}  // namespace tavrell_downloader::vendor
