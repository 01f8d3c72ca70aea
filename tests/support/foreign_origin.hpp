#pragma once

#include <atomic>
#include <string>
#include <thread>

namespace tavrell_downloader::test_support {

// A listener on a loopback address that stands for a site other than the portal: the
// target of hostile redirects and links. It accepts and counts connections, whatever
// protocol they speak, and answers none, so a count above 0 means the program reached out
// to it.
class ForeignOrigin {
 public:
  // `port` 0 picks a free port. Throws std::runtime_error when it cannot listen.
  explicit ForeignOrigin(std::string host = "127.0.0.1", int port = 0);
  ~ForeignOrigin();
  ForeignOrigin(const ForeignOrigin&) = delete;
  ForeignOrigin& operator=(const ForeignOrigin&) = delete;

  const std::string& host() const { return host_; }
  int port() const { return port_; }
  std::size_t connection_count() const { return connections_.load(); }

 private:
  void accept_until_stopped();

  std::string host_;
  int port_ = 0;
  int listener_ = -1;
  int stop_pipe_[2] = {-1, -1};
  std::atomic<std::size_t> connections_{0};
  std::thread thread_;
};

}  // namespace tavrell_downloader::test_support
