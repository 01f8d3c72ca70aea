#include "portal/loopback_proxy.hpp"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fmt/format.h>

#include <array>
#include <cerrno>
#include <stdexcept>
#include <string_view>

namespace tavrell_downloader::test_portal {
namespace {

constexpr int poll_interval_ms = 100;
constexpr std::size_t max_head_bytes = 64 * 1024;

// Closes the socket when it goes.
class Socket {
 public:
  explicit Socket(int fd) : fd_(fd) {}
  ~Socket() {
    if (fd_ >= 0) ::close(fd_);
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// Waits for `fd` to be readable, giving up when the proxy stops.
bool wait_readable(int fd, const std::atomic<bool>& stopping) {
  while (!stopping) {
    pollfd entry{fd, POLLIN, 0};
    const int ready = ::poll(&entry, 1, poll_interval_ms);
    if (ready > 0) return true;
    if (ready < 0 && errno != EINTR) return false;
  }
  return false;
}

// The request head, and whatever of the body came with it.
struct Head {
  std::string text;
  std::string rest;
};

std::optional<Head> read_head(int fd, const std::atomic<bool>& stopping) {
  std::string received;
  while (received.size() < max_head_bytes) {
    if (const auto end = received.find("\r\n\r\n"); end != std::string::npos) {
      return Head{received.substr(0, end + 4), received.substr(end + 4)};
    }
    if (!wait_readable(fd, stopping)) return std::nullopt;
    std::array<char, 4096> buffer{};
    const ssize_t got = ::recv(fd, buffer.data(), buffer.size(), 0);
    if (got <= 0) return std::nullopt;
    received.append(buffer.data(), static_cast<std::size_t>(got));
  }
  return std::nullopt;
}

std::optional<std::string> header_value(std::string_view head, std::string_view name) {
  std::size_t line_start = head.find("\r\n");
  while (line_start != std::string_view::npos) {
    line_start += 2;
    const auto line_end = head.find("\r\n", line_start);
    const auto line = head.substr(line_start, line_end - line_start);
    const auto colon = line.find(':');
    if (colon == name.size() && strncasecmp(line.data(), name.data(), name.size()) == 0) {
      const auto value = line.substr(colon + 1);
      return std::string(value.substr(value.find_first_not_of(' ') == std::string_view::npos
                                          ? value.size()
                                          : value.find_first_not_of(' ')));
    }
    line_start = line_end;
  }
  return std::nullopt;
}

int connect_to(const std::string& host, const std::string& port) {
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0) return -1;
  int fd = -1;
  for (addrinfo* candidate = found; candidate != nullptr && fd < 0; candidate = candidate->ai_next) {
    fd = ::socket(candidate->ai_family, candidate->ai_socktype | SOCK_CLOEXEC, candidate->ai_protocol);
    if (fd >= 0 && ::connect(fd, candidate->ai_addr, candidate->ai_addrlen) != 0) {
      ::close(fd);
      fd = -1;
    }
  }
  ::freeaddrinfo(found);
  return fd;
}

// "host:port" or "[v6]:port" split in two.
std::optional<std::pair<std::string, std::string>> split_authority(std::string_view authority) {
  const auto colon = authority.rfind(':');
  if (colon == std::string_view::npos) return std::nullopt;
  std::string_view host = authority.substr(0, colon);
  if (host.starts_with('[') && host.ends_with(']')) host = host.substr(1, host.size() - 2);
  return std::pair{std::string(host), std::string(authority.substr(colon + 1))};
}

// Copies bytes both ways until both sides have finished or the proxy stops.
void relay(int a, int b, const std::atomic<bool>& stopping) {
  std::array<pollfd, 2> ends{pollfd{a, POLLIN, 0}, pollfd{b, POLLIN, 0}};
  int open_ends = 2;
  while (open_ends > 0 && !stopping) {
    const int ready = ::poll(ends.data(), ends.size(), poll_interval_ms);
    if (ready < 0 && errno != EINTR) return;
    for (std::size_t i = 0; i < ends.size(); ++i) {
      if (ends[i].fd < 0 || ends[i].revents == 0) continue;
      const int other = i == 0 ? b : a;
      std::array<char, 16 * 1024> buffer{};
      const ssize_t got = ::recv(ends[i].fd, buffer.data(), buffer.size(), 0);
      if (got <= 0) {
        ::shutdown(other, SHUT_WR);
        ends[i].fd = -1;
        --open_ends;
      } else if (!write_all(other, std::string_view(buffer.data(), static_cast<std::size_t>(got)))) {
        return;
      }
    }
  }
}

std::string refusal(LoopbackProxy::Answer answer) {
  if (answer == LoopbackProxy::Answer::AuthenticationRequired) {
    return "HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic realm=\"loopback\"\r\n"
           "Content-Length: 0\r\nConnection: close\r\n\r\n";
  }
  return "HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
}

// An absolute-form request ("GET http://host:port/path HTTP/1.1") rewritten for the origin
// server: origin-form target, no proxy fields, one request per connection.
std::optional<std::string> forwarded(std::string_view head, std::string& authority) {
  const auto first_line_end = head.find("\r\n");
  const auto request_line = head.substr(0, first_line_end);
  const auto space = request_line.find(' ');
  const auto last_space = request_line.rfind(' ');
  if (space == std::string_view::npos || last_space == space) return std::nullopt;
  std::string_view target = request_line.substr(space + 1, last_space - space - 1);
  if (!target.starts_with("http://")) return std::nullopt;
  target.remove_prefix(7);
  const auto slash = target.find('/');
  authority = std::string(target.substr(0, slash));
  const std::string path = slash == std::string_view::npos ? "/" : std::string(target.substr(slash));
  std::string rewritten = fmt::format("{} {} {}\r\n", request_line.substr(0, space), path,
                                      request_line.substr(last_space + 1));
  std::size_t line_start = first_line_end + 2;
  while (line_start < head.size()) {
    const auto line_end = head.find("\r\n", line_start);
    const auto line = head.substr(line_start, line_end - line_start);
    if (line.empty()) break;
    const bool dropped = strncasecmp(line.data(), "proxy-", 6) == 0 || strncasecmp(line.data(), "connection:", 11) == 0;
    if (!dropped) rewritten += fmt::format("{}\r\n", line);
    line_start = line_end + 2;
  }
  rewritten += "Connection: close\r\n\r\n";
  return rewritten;
}

}  // namespace

LoopbackProxy::LoopbackProxy() {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener_, 64) != 0 ||
      ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    if (listener_ >= 0) ::close(listener_);
    throw std::runtime_error("the loopback proxy cannot listen");
  }
  port_ = ntohs(address.sin_port);
  acceptor_ = std::thread([this] { accept_loop(); });
}

LoopbackProxy::~LoopbackProxy() {
  stop_listening();
  stopping_ = true;
  std::lock_guard lock(mutex_);
  for (auto& connection : connections_) connection.join();
}

std::string LoopbackProxy::url() const { return fmt::format("http://127.0.0.1:{}", port_); }

void LoopbackProxy::stop_listening() {
  if (!acceptor_.joinable()) return;
  accepting_ = false;
  acceptor_.join();
  ::close(listener_);
  listener_ = -1;
}

std::vector<LoopbackProxy::ReceivedRequest> LoopbackProxy::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

void LoopbackProxy::record(ReceivedRequest request) {
  std::lock_guard lock(mutex_);
  requests_.push_back(std::move(request));
}

void LoopbackProxy::accept_loop() {
  while (accepting_) {
    pollfd entry{listener_, POLLIN, 0};
    if (::poll(&entry, 1, poll_interval_ms) <= 0) continue;
    const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    std::lock_guard lock(mutex_);
    connections_.emplace_back([this, client] { serve(client); });
  }
}

void LoopbackProxy::serve(int client_fd) {
  const Socket client(client_fd);
  const auto head = read_head(client.fd(), stopping_);
  if (!head) return;
  const std::string request_line = head->text.substr(0, head->text.find("\r\n"));
  record({request_line, header_value(head->text, "Proxy-Authorization")});
  if (const Answer answer = answer_; answer != Answer::Forward) {
    write_all(client.fd(), refusal(answer));
    return;
  }
  if (request_line.starts_with("CONNECT ")) {
    const auto authority = request_line.substr(8, request_line.rfind(' ') - 8);
    auto endpoint = split_authority(authority);
    if (const int port = tunnel_port_; endpoint && port > 0) *endpoint = {"127.0.0.1", std::to_string(port)};
    const Socket upstream(endpoint ? connect_to(endpoint->first, endpoint->second) : -1);
    if (upstream.fd() < 0) {
      write_all(client.fd(), "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
      return;
    }
    if (!write_all(client.fd(), "HTTP/1.1 200 Connection established\r\n\r\n") ||
        !write_all(upstream.fd(), head->rest)) {
      return;
    }
    relay(client.fd(), upstream.fd(), stopping_);
    return;
  }
  std::string authority;
  const auto request = forwarded(head->text, authority);
  const auto endpoint = split_authority(authority);
  const Socket upstream(request && endpoint ? connect_to(endpoint->first, endpoint->second) : -1);
  if (upstream.fd() < 0) {
    write_all(client.fd(), "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    return;
  }
  if (!write_all(upstream.fd(), *request) || !write_all(upstream.fd(), head->rest)) return;
  relay(client.fd(), upstream.fd(), stopping_);
}

}  // namespace tavrell_downloader::test_portal
