#pragma once

#include "web/http/header_fields.hpp"
#include "web/http/proxy.hpp"
#include "web/http/request.hpp"
#include "web/http/transport_error.hpp"

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace tavrell_downloader::web::http {

using Clock = std::chrono::steady_clock;

struct SessionSettings {
  std::string user_agent;
  std::chrono::milliseconds connect_timeout;
  // A CA certificate file trusted besides the system's roots; only tests set one.
  std::optional<std::filesystem::path> extra_ca_file;
  // Where every request goes through; nothing connects directly. The caller decides, so
  // that the HTTP library's own reading of the environment never applies.
  std::optional<Proxy> proxy = std::nullopt;
};

// Identifies one transfer of a session; a newer transfer supersedes every older one.
using TransferId = std::uint64_t;

struct ResponseHead {
  TransferId transfer = 0;
  std::uint16_t status = 0;
  HeaderFields headers;
};

// One HTTP client with its own cookie jar (in memory only) and connection cache, running
// one transfer at a time. It sends exactly the request it is given: redirects are the
// caller's to follow, so that every address is checked before it is requested.
//
// Protocols are limited to http and https, certificates are verified against the system's
// roots, and the only proxy used is the one in the settings.
class Session {
 public:
  static std::expected<std::unique_ptr<Session>, TransportError> create(
      const SessionSettings& settings);

  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Sends `request` and returns once the response head has arrived; the body is left
  // unread on the connection. A transfer still open is abandoned first. The deadline
  // bounds this call and every later read of the body.
  std::expected<ResponseHead, TransportError> start(const Request& request,
                                                    Clock::time_point deadline);

  // The next piece of the body of `transfer`, or nothing once the body is complete.
  std::expected<std::optional<std::string>, TransportError> next_chunk(TransferId transfer);

  // Stops `transfer` if it is still open; an unfinished transfer's connection is closed.
  void abandon(TransferId transfer);

 private:
  struct Impl;
  explicit Session(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace tavrell_downloader::web::http
