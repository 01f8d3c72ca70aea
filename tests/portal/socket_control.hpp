#pragma once

#include <optional>

// The few things the portal does to its accepted sockets behind the HTTP library's back:
// find one by its ports, make its close a reset, and wake idle keep-alive connections when
// the portal stops.
namespace tavrell_downloader::test_portal::socket_control {

// The connected TCP socket of this process whose local and peer ports are these.
std::optional<int> find_connection(int local_port, int peer_port);

// Closing the socket afterwards sends a TCP reset instead of an orderly end.
void arm_reset(int socket);

// Shuts down every connected socket of this process whose local port is `local_port`, so
// that threads waiting on those connections return at once.
void shut_down_connections(int local_port);

}  // namespace tavrell_downloader::test_portal::socket_control
