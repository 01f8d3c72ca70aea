#include "portal/socket_control.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <charconv>
#include <csignal>
#include <filesystem>
#include <functional>
#include <string>

namespace tavrell_downloader::test_portal::socket_control {
namespace {

std::optional<int> port_of(int socket, bool peer) {
  sockaddr_storage address{};
  socklen_t length = sizeof(address);
  auto* generic = reinterpret_cast<sockaddr*>(&address);
  if ((peer ? getpeername(socket, generic, &length) : getsockname(socket, generic, &length)) != 0) {
    return std::nullopt;
  }
  if (address.ss_family == AF_INET) {
    return ntohs(reinterpret_cast<sockaddr_in*>(&address)->sin_port);
  }
  if (address.ss_family == AF_INET6) {
    return ntohs(reinterpret_cast<sockaddr_in6*>(&address)->sin6_port);
  }
  return std::nullopt;
}

// Calls `visit` with every connected socket whose local port matches, with its peer port.
void for_each_connection(int local_port, const std::function<bool(int socket, int peer_port)>& visit) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
    const std::string name = entry.path().filename().string();
    int socket = -1;
    if (std::from_chars(name.data(), name.data() + name.size(), socket).ec != std::errc{}) {
      continue;
    }
    if (port_of(socket, false) != local_port) {
      continue;
    }
    if (auto peer = port_of(socket, true); peer && !visit(socket, *peer)) {
      return;
    }
  }
}

}  // namespace

std::optional<int> find_connection(int local_port, int peer_port) {
  std::optional<int> found;
  for_each_connection(local_port, [&](int socket, int peer) {
    if (peer == peer_port) {
      found = socket;
    }
    return !found;
  });
  return found;
}

void reset(int socket) {
  const linger abort_on_close{1, 0};
  setsockopt(socket, SOL_SOCKET, SO_LINGER, &abort_on_close, sizeof(abort_on_close));
  // Dissolving the association of a connected TCP socket aborts the connection with a reset.
  sockaddr unspecified{};
  unspecified.sa_family = AF_UNSPEC;
  connect(socket, &unspecified, sizeof(unspecified));
}

void listen_exclusively(int socket) {
  const int yes = 1;
  setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
}

void ignore_broken_pipes() { std::signal(SIGPIPE, SIG_IGN); }

std::optional<std::chrono::milliseconds> idle_time(int socket) {
  tcp_info info{};
  socklen_t length = sizeof(info);
  if (getsockopt(socket, IPPROTO_TCP, TCP_INFO, &info, &length) != 0 || info.tcpi_state != TCP_ESTABLISHED) {
    return std::nullopt;
  }
  // Bytes not yet sent or not yet acknowledged: an answer still on its way.
  int queued = 0;
  if (ioctl(socket, TIOCOUTQ, &queued) != 0 || queued != 0) return std::nullopt;
  return std::chrono::milliseconds(std::min(info.tcpi_last_data_sent, info.tcpi_last_data_recv));
}

void shut_down_connections(int local_port) {
  for_each_connection(local_port, [](int socket, int) {
    shutdown(socket, SHUT_RDWR);
    return true;
  });
}

}  // namespace tavrell_downloader::test_portal::socket_control
