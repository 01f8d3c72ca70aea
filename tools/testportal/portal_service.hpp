#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "portal/test_portal.hpp"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

// Test portals on demand, for test programs that cannot run one themselves (the Windows tests
// under wine). A plain-HTTP control interface on loopback starts and stops portals, sets their
// model and fault rules, and reports their requests; tests/portal/remote_portal.hpp is its
// client. Messages are the CBOR of tests/portal/wire.hpp.
namespace tavrell_downloader::testportal {

class PortalService {
 public:
  // Listening on 127.0.0.1 before it returns (any free port); throws std::runtime_error when
  // it cannot.
  PortalService();
  ~PortalService();
  PortalService(const PortalService&) = delete;
  PortalService& operator=(const PortalService&) = delete;

  std::string address() const;  // "http://127.0.0.1:PORT"

  // Serves until stop() is called or a "POST /stop" arrives, or no request came for
  // `idle_limit`.
  void serve(std::chrono::seconds idle_limit);
  void stop();

 private:
  using Portal = test_portal::TestPortal;

  void route_requests();
  std::shared_ptr<Portal> portal(const httplib::Request& request);
  void start_portal(const httplib::Request& request, httplib::Response& response);
  void stop_portal(const httplib::Request& request, httplib::Response& response);

  std::unique_ptr<httplib::Server> server_;
  int port_ = 0;
  std::mutex mutex_;
  std::map<std::int64_t, std::shared_ptr<Portal>> portals_;
  std::int64_t next_id_ = 1;
  std::chrono::steady_clock::time_point last_request_;
};

}  // namespace tavrell_downloader::testportal
