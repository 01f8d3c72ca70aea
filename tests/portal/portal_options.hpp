#pragma once

#include <cstddef>
#include <string>

namespace tavrell_downloader::test_portal {

enum class ServerCertificate {
  TestCa,     // signed by the test CA (tests/data/test-ca.pem): trusted by tests that add it
  Untrusted,  // self-signed, trusted by nobody
};

// How the portal ends a keep-alive connection that stayed idle too long. Most servers say
// goodbye over TLS first; that close_notify then waits unread on the client's idle socket,
// so a client peeking at the socket takes the dead connection for alive. Others just close
// the socket, and the client sees the end of the stream at once.
enum class IdleClose {
  WithCloseNotify,     // over HTTPS a TLS close_notify, then the socket's end
  WithoutCloseNotify,  // the socket's end alone, also over HTTPS
};

// How a test portal listens: scheme, address, certificate and connection handling.
struct PortalOptions {
  bool https = false;
  std::string host = "127.0.0.1";  // the address to listen on
  int port = 0;                    // 0: any free port
  ServerCertificate certificate = ServerCertificate::TestCa;
  std::size_t threads = 16;        // connections served at the same time
  // How long an idle connection is kept open. 0 closes it as soon as it is idle: right after
  // each answer, and with the library's own close also a new connection whose first request
  // takes longer than about 10 ms to arrive.
  int keep_alive_seconds = 5;
  IdleClose idle_close = IdleClose::WithCloseNotify;

  bool operator==(const PortalOptions&) const = default;
};

}  // namespace tavrell_downloader::test_portal
