#include "portal/remote_portal.hpp"

#include "portal/service_connection.hpp"

namespace tavrell_downloader::test_portal {

void RemotePortal::RemoteFaults::add(std::string route, Fault fault, Trigger trigger) {
  service_.exchange("POST", path_, wire::encode(wire::FaultRule{std::move(route), std::move(fault), trigger}));
}

void RemotePortal::RemoteFaults::clear() { service_.exchange("DELETE", path_); }

RemotePortal::RemotePortal(Model model, PortalOptions options)
    : RemotePortal(ServiceConnection::shared(),
                   wire::decode_address(ServiceConnection::shared().exchange(
                       "POST", "/portals", wire::encode(wire::NewPortal{std::move(model), options}))),
                   options.https) {}

RemotePortal::RemotePortal(ServiceConnection& service, const wire::PortalAddress& address, bool https)
    : service_(service),
      path_("/portals/" + std::to_string(address.id)),
      base_url_(address.base_url),
      other_host_base_url_(address.other_host_base_url),
      port_(address.port),
      https_(https),
      faults_(service, path_ + "/faults") {}

RemotePortal::~RemotePortal() {
  try {
    service_.exchange("DELETE", path_);
  } catch (const std::runtime_error&) {
    // The service is gone, and the portal with it.
  }
}

Model RemotePortal::model() const { return wire::decode_model(service_.exchange("GET", path_ + "/model")); }

void RemotePortal::modify_model(const std::function<void(Model&)>& change) {
  Model model = this->model();
  change(model);
  service_.exchange("PUT", path_ + "/model", wire::encode(model));
}

void RemotePortal::expire_sessions() { service_.exchange("DELETE", path_ + "/sessions"); }

std::vector<RecordedRequest> RemotePortal::requests() const {
  std::vector<RecordedRequest> requests = wire::decode_requests(service_.exchange("GET", path_ + "/requests"));
  for (RecordedRequest& request : requests) {
    request.arrival = service_.local_time(request.arrival);
  }
  return requests;
}

std::chrono::steady_clock::time_point RemotePortal::clock() const {
  return service_.local_time(service_.service_clock());
}

std::vector<RecordedRequest> RemotePortal::requests_to(std::string_view path) const {
  return only_requests_to(requests(), path);
}

std::size_t RemotePortal::connection_count() const {
  return static_cast<std::size_t>(wire::decode_number(service_.exchange("GET", path_ + "/connections")));
}

std::size_t RemotePortal::closed_connection_count() const {
  return static_cast<std::size_t>(wire::decode_number(service_.exchange("GET", path_ + "/closed-connections")));
}

void RemotePortal::clear_log() { service_.exchange("DELETE", path_ + "/requests"); }

}  // namespace tavrell_downloader::test_portal
