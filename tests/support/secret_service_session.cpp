#include "support/secret_service_session.hpp"

#include <cstdlib>

namespace tavrell_downloader::testing {

std::optional<std::string> secret_service_unavailable() {
  if (std::getenv("DBUS_SESSION_BUS_ADDRESS") != nullptr) return std::nullopt;
  return "no session bus, so no Secret Service (DBUS_SESSION_BUS_ADDRESS is not set)";
}

bool inside_throwaway_session() { return std::getenv("TVX_THROWAWAY_SESSION") != nullptr; }

}  // namespace tavrell_downloader::testing
