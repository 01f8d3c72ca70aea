#pragma once

#include <httplib.h>

#include <atomic>
#include <cstddef>
#include <functional>

namespace tavrell_downloader::test_portal {

// The server's task queue: every accepted connection becomes one task, so wrapping the queue
// counts connections and gives each a stable id, visible to the handlers that run on the
// connection's worker thread. A task ends when its connection has been closed, whichever
// side closed it, so the end of a task is the portal's record of a closed connection.
class ConnectionTracker : public httplib::TaskQueue {
 public:
  // `closed` hears of each connection's end, with its id.
  ConnectionTracker(std::size_t threads, std::atomic<std::size_t>& accepted,
                    std::function<void(std::size_t id)> closed);

  void enqueue(std::function<void()> task) override;
  void shutdown() override;

  // The id of the connection served by the calling thread; 0 outside a connection.
  static std::size_t current_connection_id();

 private:
  httplib::ThreadPool pool_;
  std::atomic<std::size_t>& accepted_;
  std::function<void(std::size_t id)> closed_;
};

}  // namespace tavrell_downloader::test_portal
