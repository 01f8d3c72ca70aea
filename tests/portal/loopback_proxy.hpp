#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// A forwarding HTTP proxy on loopback, as a company network puts in front of the internet:
// CONNECT opens a tunnel (for HTTPS), an absolute-form request is forwarded (for HTTP). It
// logs every request line it receives, and can be told to refuse.
namespace tavrell_downloader::test_portal {

class LoopbackProxy {
 public:
  enum class Answer {
    Forward,
    AuthenticationRequired,  // 407 to every request
    Forbidden,               // 403 to every request
  };

  struct ReceivedRequest {
    std::string request_line;  // "CONNECT localhost:4433 HTTP/1.1"
    std::optional<std::string> proxy_authorization;
  };

  // Listens on 127.0.0.1 on a free port before it returns; throws std::runtime_error when
  // it cannot.
  LoopbackProxy();
  // Closes every tunnel at once.
  ~LoopbackProxy();
  LoopbackProxy(const LoopbackProxy&) = delete;
  LoopbackProxy& operator=(const LoopbackProxy&) = delete;

  int port() const { return port_; }
  // "http://127.0.0.1:PORT"
  std::string url() const;

  void set_answer(Answer answer) { answer_ = answer; }
  // From now on every tunnel goes to 127.0.0.1:`port`, whatever host its CONNECT names: the
  // product build, whose portal address is fixed, reaches the test portal this way.
  void tunnel_everything_to(int port) { tunnel_port_ = port; }
  // Closes the listening socket: from now on every connection attempt is refused.
  void stop_listening();

  std::vector<ReceivedRequest> requests() const;

 private:
  void accept_loop();
  void serve(int client);
  void record(ReceivedRequest request);

  int listener_ = -1;
  int port_ = 0;
  std::atomic<Answer> answer_{Answer::Forward};
  std::atomic<int> tunnel_port_{0};
  std::atomic<bool> accepting_{true};
  std::atomic<bool> stopping_{false};
  mutable std::mutex mutex_;
  std::vector<ReceivedRequest> requests_;
  std::vector<std::thread> connections_;
  std::thread acceptor_;
};

}  // namespace tavrell_downloader::test_portal
