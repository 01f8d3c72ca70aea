#include "portal/connection_tracker.hpp"

namespace tavrell_downloader::test_portal {
namespace {

thread_local std::size_t current_id = 0;

}  // namespace

ConnectionTracker::ConnectionTracker(std::size_t threads, std::atomic<std::size_t>& accepted,
                                     std::function<void(std::size_t id)> closed)
    : pool_(threads), accepted_(accepted), closed_(std::move(closed)) {}

void ConnectionTracker::enqueue(std::function<void()> task) {
  const std::size_t id = ++accepted_;
  pool_.enqueue([&closed = closed_, id, task = std::move(task)] {
    current_id = id;
    task();
    current_id = 0;
    closed(id);
  });
}

void ConnectionTracker::shutdown() { pool_.shutdown(); }

std::size_t ConnectionTracker::current_connection_id() { return current_id; }

}  // namespace tavrell_downloader::test_portal
