#pragma once

#include <string>

namespace tavrell_downloader::test_support {

// A port on 127.0.0.1 that listens and never accepts: the system completes each client's TCP
// handshake into the backlog, and nothing ever answers, so a client's TLS handshake waits
// until its own timeout.
class SilentListener {
 public:
  // Throws std::runtime_error when it cannot listen.
  SilentListener();
  ~SilentListener();
  SilentListener(const SilentListener&) = delete;
  SilentListener& operator=(const SilentListener&) = delete;

  int port() const { return port_; }
  std::string https_base_url() const;

 private:
  int socket_ = -1;
  int port_ = 0;
};

}  // namespace tavrell_downloader::test_support
