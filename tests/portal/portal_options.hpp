#pragma once

#include <cstddef>
#include <string>

namespace tavrell_downloader::test_portal {

enum class ServerCertificate {
  TestCa,     // signed by the test CA (tests/data/test-ca.pem): trusted by tests that add it
  Untrusted,  // self-signed, trusted by nobody
};

// How a test portal listens: scheme, address, certificate and connection handling.
struct PortalOptions {
  bool https = false;
  std::string host = "127.0.0.1";  // the address to listen on
  int port = 0;                    // 0: any free port
  ServerCertificate certificate = ServerCertificate::TestCa;
  std::size_t threads = 16;        // connections served at the same time
  int keep_alive_seconds = 5;      // how long an idle connection is kept open

  bool operator==(const PortalOptions&) const = default;
};

}  // namespace tavrell_downloader::test_portal
