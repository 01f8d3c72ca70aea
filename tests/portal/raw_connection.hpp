#pragma once

#include <httplib.h>

#include <string_view>

namespace tavrell_downloader::test_portal {

// The connection under one request, written to directly, past the HTTP library: for answers
// the library will not send as they are (it adds a Content-Type to every body), and for
// ending a connection with a reset.
class RawConnection {
 public:
  explicit RawConnection(const httplib::Request& request);

  bool write(std::string_view bytes);
  // An orderly end (TLS close_notify, then FIN); the library's own later writes then fail and
  // it closes the connection.
  void end();
  // A TCP reset: the peer sees the connection broken, whatever it had read so far.
  void abort();

 private:
  SSL* ssl_ = nullptr;
  int socket_ = -1;
};

}  // namespace tavrell_downloader::test_portal
