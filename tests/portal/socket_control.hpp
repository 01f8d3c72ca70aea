#pragma once

#include <chrono>
#include <optional>

// The few things the portal does to its accepted sockets behind the HTTP library's back:
// find one by its ports, make its close a reset, and wake idle keep-alive connections when
// the portal stops.
namespace tavrell_downloader::test_portal::socket_control {

// The connected TCP socket of this process whose local and peer ports are these.
std::optional<int> find_connection(int local_port, int peer_port);

// Sends a TCP reset at once; the descriptor stays open (unconnected) for its owner to close.
void reset(int socket);

// The listening socket's options: address reuse, but no port sharing, so that a second
// portal on a port already taken fails instead of quietly taking half the connections.
void listen_exclusively(int socket);

// Writing to a connection the peer has closed fails with EPIPE instead of ending the process;
// a client that gives up on a body must never take the test process down with it.
void ignore_broken_pipes();

// How long a connected TCP socket has neither sent nor received data, once everything it sent
// has been acknowledged; nothing while data is still on its way or the socket cannot tell.
std::optional<std::chrono::milliseconds> idle_time(int socket);

// Shuts down every connected socket of this process whose local port is `local_port`, so
// that threads waiting on those connections return at once.
void shut_down_connections(int local_port);

}  // namespace tavrell_downloader::test_portal::socket_control
