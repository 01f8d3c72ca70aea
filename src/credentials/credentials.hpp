#pragma once

#include <string>

namespace tavrell_downloader::credentials {

// The portal login. It deliberately has no stream operator, formatter or other textual
// form, so that the password cannot reach a log, a message or the terminal by accident.
struct Credentials {
  std::string identifier;
  std::string password;

  friend bool operator==(const Credentials&, const Credentials&) = default;
};

}  // namespace tavrell_downloader::credentials
