#pragma once

#include <filesystem>
#include <optional>

// The portal a test of the program talks to. On Linux the test serves it in its own process;
// a Windows test program cannot (the server needs cpp-httplib and OpenSSL, built for the build
// machine only), so it asks the portal service on the host for one with the same members.
#if defined(_WIN32)
#include "portal/remote_portal.hpp"
#else
#include "portal/test_portal.hpp"
#endif

namespace tavrell_downloader::test_portal {

#if defined(_WIN32)
using ServedPortal = RemotePortal;

// None: under wine, curl's Schannel fails every handshake that checks a CA file, and accepts
// any chain without one.
inline std::optional<std::filesystem::path> ca_file_for_clients_of(const ServedPortal&) { return std::nullopt; }
#else
using ServedPortal = TestPortal;

inline std::optional<std::filesystem::path> ca_file_for_clients_of(const ServedPortal& portal) {
  if (!portal.https()) return std::nullopt;
  return TestPortal::ca_file();
}
#endif

}  // namespace tavrell_downloader::test_portal
