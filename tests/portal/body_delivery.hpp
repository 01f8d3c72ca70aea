#pragma once

#include <httplib.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "portal/faults.hpp"
#include "portal/stop_signal.hpp"

namespace tavrell_downloader::test_portal {

// A response body that is produced piece by piece: any byte range on demand.
struct BodySource {
  std::uint64_t size = 0;
  std::function<void(std::uint64_t offset, std::span<char> out)> read;

  static BodySource text(std::string text);
  // Markup repeated without end (its size is the largest there is).
  static BodySource endless();
};

// How the body travels: piece size, pauses, transfer coding and an early end.
struct Delivery {
  std::size_t chunk_size = 64 * 1024;
  std::chrono::milliseconds chunk_delay{0};
  bool chunked_encoding = false;
  std::optional<BodyCut> cut;

  static Delivery from(const Fault& fault);
};

// Sends the response whose status and header fields are already set, with this body. Nothing
// beyond one piece of the body is ever held in memory. Without a content type the response
// is written straight to the connection, which is closed after it, because the HTTP library
// gives every body a Content-Type of its own.
void deliver(const httplib::Request& request, httplib::Response& response,
             const std::optional<std::string>& content_type, BodySource body, Delivery delivery, StopSignal& stop);

}  // namespace tavrell_downloader::test_portal
