#include "portal/idle_closer.hpp"

#include <sys/socket.h>

#include "portal/socket_control.hpp"

namespace tavrell_downloader::test_portal {
namespace {

// Often enough that a connection ends within a few milliseconds of its limit.
constexpr auto watch_interval = std::chrono::milliseconds(5);

}  // namespace

IdleCloser::IdleCloser(int local_port, std::chrono::milliseconds limit)
    : local_port_(local_port), limit_(limit), watcher_([this] {
        while (stop_.wait_for(watch_interval)) close_idle_connections();
      }) {}

IdleCloser::~IdleCloser() {
  stop_.stop();
  watcher_.join();
}

bool IdleCloser::note_answering(std::size_t id, int peer_port) {
  const std::lock_guard lock(mutex_);
  Connection& connection = answered_[id];
  if (connection.closed) return false;
  connection.peer_port = peer_port;
  connection.answering = true;
  return true;
}

void IdleCloser::note_answered(std::size_t id) {
  const std::lock_guard lock(mutex_);
  if (const auto found = answered_.find(id); found != answered_.end()) found->second.answering = false;
}

void IdleCloser::forget(std::size_t id) {
  const std::lock_guard lock(mutex_);
  answered_.erase(id);
}

void IdleCloser::close_idle_connections() {
  const std::lock_guard lock(mutex_);
  for (auto& [id, connection] : answered_) {
    if (connection.answering || connection.closed) continue;
    const auto socket = socket_control::find_connection(local_port_, connection.peer_port);
    if (!socket) continue;
    const auto idle = socket_control::idle_time(*socket);
    if (!idle || *idle < limit_) continue;
    connection.closed = true;
    // The library's worker sees the end of the stream and closes the socket without a word.
    shutdown(*socket, SHUT_RDWR);
  }
}

}  // namespace tavrell_downloader::test_portal
