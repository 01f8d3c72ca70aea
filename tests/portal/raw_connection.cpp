#include "portal/raw_connection.hpp"

#include <sys/socket.h>

#include "portal/socket_control.hpp"

namespace tavrell_downloader::test_portal {

RawConnection::RawConnection(const httplib::Request& request)
    // The library hands handlers its TLS session read-only; the handler runs on the
    // connection's own thread, so writing through it here cannot race the library.
    : ssl_(const_cast<SSL*>(request.ssl)) {
  if (ssl_ != nullptr) {
    socket_ = SSL_get_fd(ssl_);
  } else if (const auto found = socket_control::find_connection(request.local_port, request.remote_port)) {
    socket_ = *found;
  }
}

bool RawConnection::write(std::string_view bytes) {
  while (!bytes.empty()) {
    const long written = ssl_ != nullptr ? SSL_write(ssl_, bytes.data(), static_cast<int>(bytes.size()))
                                         : send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (written <= 0) {
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

void RawConnection::end() {
  if (ssl_ != nullptr) {
    SSL_shutdown(ssl_);
  }
  if (socket_ >= 0) {
    shutdown(socket_, SHUT_WR);
  }
}

void RawConnection::abort() {
  if (socket_ >= 0) {
    socket_control::reset(socket_);
  }
}

}  // namespace tavrell_downloader::test_portal
