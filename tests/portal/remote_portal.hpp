#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "portal/faults.hpp"
#include "portal/model.hpp"
#include "portal/portal_options.hpp"
#include "portal/request_log.hpp"
#include "portal/wire.hpp"

// A test portal served by the portal service (tools/testportal/service_main.cpp) on this
// machine, for test programs that cannot run one in their own process: the Windows tests
// under wine, which share the host's network but not its cpp-httplib and OpenSSL. Its members
// are TestPortal's, so a test reads the same against either.
namespace tavrell_downloader::test_portal {

class ServiceConnection;

class RemotePortal {
 public:
  // The fault switches of the remote portal; each call reaches the portal before it returns.
  class RemoteFaults {
   public:
    void add(std::string route, Fault fault, Trigger trigger = Trigger::every());
    void clear();

   private:
    friend class RemotePortal;
    RemoteFaults(ServiceConnection& service, std::string path) : service_(service), path_(std::move(path)) {}
    ServiceConnection& service_;
    std::string path_;  // the portal's fault rules on the service
  };

  // Serving before it returns; throws std::runtime_error when the service cannot be reached
  // or cannot start the portal.
  explicit RemotePortal(Model model, PortalOptions options = {});
  // The portal stops: its port refuses connections from then on.
  ~RemotePortal();
  RemotePortal(const RemotePortal&) = delete;
  RemotePortal& operator=(const RemotePortal&) = delete;

  std::string base_url() const { return base_url_; }
  std::string other_host_base_url() const { return other_host_base_url_; }
  int port() const { return port_; }
  bool https() const { return https_; }

  RemoteFaults& faults() { return faults_; }

  Model model() const;
  void modify_model(const std::function<void(Model&)>& change);
  void expire_sessions();

  // Arrival times are on this process's steady clock.
  std::vector<RecordedRequest> requests() const;
  std::vector<RecordedRequest> requests_to(std::string_view path) const;
  // The service's clock now, carried to this process's as arrival times are: a request sent
  // after the call arrives no earlier than this. A time taken here with steady_clock::now()
  // instead would differ from the arrival times by the error in the measured difference
  // between the two clocks (up to half a round trip to the service).
  std::chrono::steady_clock::time_point clock() const;
  std::size_t connection_count() const;
  std::size_t closed_connection_count() const;
  void clear_log();

 private:
  RemotePortal(ServiceConnection& service, const wire::PortalAddress& address, bool https);

  ServiceConnection& service_;
  std::string path_;  // the portal's path on the service
  std::string base_url_;
  std::string other_host_base_url_;
  int port_ = 0;
  bool https_ = false;
  RemoteFaults faults_;
};

}  // namespace tavrell_downloader::test_portal
