#pragma once

#include <string>
#include <string_view>

namespace tavrell_downloader::testing {

// The value of an Authorization or Proxy-Authorization header for HTTP Basic authentication:
// "Basic " and the Base64 of "user:password", taken byte for byte.
std::string basic_authorization(std::string_view user, std::string_view password);

}  // namespace tavrell_downloader::testing
