#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <thread>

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

// Waits until `portal` has seen `count` connections end since it started; false when that has
// not happened within a minute, far longer than any idle limit a test sets.
template <typename Portal>
bool wait_for_closed_connections(const Portal& portal, std::size_t count) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (portal.closed_connection_count() < count) {
    if (std::chrono::steady_clock::now() > give_up) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

}  // namespace tavrell_downloader::test_portal
