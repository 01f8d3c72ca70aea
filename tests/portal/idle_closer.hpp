#pragma once

#include <chrono>
#include <cstddef>
#include <map>
#include <mutex>
#include <thread>

#include "portal/stop_signal.hpp"

namespace tavrell_downloader::test_portal {

// Ends the portal's keep-alive connections that stayed idle too long by shutting their
// sockets down behind the HTTP library's back: the client sees the end of the stream with no
// TLS close_notify before it. (The library's own keep-alive timeout always says goodbye over
// TLS first.) Only a connection that has been answered at least once and is not being
// answered counts as idle, so that one still waiting for its first request, or for a delayed
// answer, is never cut; a body paused longer than the limit may be.
class IdleCloser {
 public:
  IdleCloser(int local_port, std::chrono::milliseconds limit);
  ~IdleCloser();
  IdleCloser(const IdleCloser&) = delete;
  IdleCloser& operator=(const IdleCloser&) = delete;

  // Connection `id` (from `peer_port`) is being answered, and then has been. False when this
  // closer has shut that connection down meanwhile: the request is one that arrived as the
  // connection was closed, which a server never takes up (the client sends it again).
  [[nodiscard]] bool note_answering(std::size_t id, int peer_port);
  void note_answered(std::size_t id);
  // Connection `id` has ended.
  void forget(std::size_t id);

 private:
  struct Connection {
    int peer_port = 0;
    bool answering = false;
    bool closed = false;
  };

  void close_idle_connections();

  int local_port_;
  std::chrono::milliseconds limit_;
  std::mutex mutex_;
  std::map<std::size_t, Connection> answered_;  // by connection id
  StopSignal stop_;
  std::thread watcher_;
};

}  // namespace tavrell_downloader::test_portal
