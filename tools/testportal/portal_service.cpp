#include "testportal/portal_service.hpp"

#include <httplib.h>

#include <stdexcept>
#include <thread>

#include "portal/wire.hpp"

namespace tavrell_downloader::testportal {
namespace {

namespace wire = test_portal::wire;

constexpr const char* message_type = "application/cbor";
constexpr const char* portal_pattern = R"(/portals/(\d+))";

std::string portal_route(const char* rest) { return std::string(portal_pattern) + rest; }

void answer(httplib::Response& response, const std::string& bytes) { response.set_content(bytes, message_type); }

std::int64_t steady_nanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

PortalService::PortalService() : server_(std::make_unique<httplib::Server>()) {
  route_requests();
  port_ = server_->bind_to_any_port("127.0.0.1");
  if (port_ <= 0) throw std::runtime_error("portal service: cannot listen on 127.0.0.1");
  last_request_ = std::chrono::steady_clock::now();
}

PortalService::~PortalService() = default;

std::string PortalService::address() const { return "http://127.0.0.1:" + std::to_string(port_); }

void PortalService::serve(std::chrono::seconds idle_limit) {
  std::thread listener([this] { server_->listen_after_bind(); });
  while (true) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    if (!server_->is_running()) break;
    const std::lock_guard lock(mutex_);
    if (std::chrono::steady_clock::now() - last_request_ > idle_limit) {
      server_->stop();
      break;
    }
  }
  listener.join();
  const std::lock_guard lock(mutex_);
  portals_.clear();
}

void PortalService::stop() { server_->stop(); }

std::shared_ptr<PortalService::Portal> PortalService::portal(const httplib::Request& request) {
  const std::lock_guard lock(mutex_);
  const auto found = portals_.find(std::stoll(request.matches[1]));
  return found == portals_.end() ? nullptr : found->second;
}

void PortalService::start_portal(const httplib::Request& request, httplib::Response& response) {
  wire::NewPortal wanted = wire::decode_new_portal(request.body);
  auto started = std::make_shared<Portal>(std::move(wanted.model), wanted.options);
  const std::lock_guard lock(mutex_);
  const std::int64_t id = next_id_++;
  answer(response, wire::encode(wire::PortalAddress{id, started->base_url(), started->other_host_base_url(),
                                                    started->port()}));
  portals_.emplace(id, std::move(started));
}

void PortalService::stop_portal(const httplib::Request& request, httplib::Response& response) {
  std::shared_ptr<Portal> stopped;
  {
    const std::lock_guard lock(mutex_);
    const auto found = portals_.find(std::stoll(request.matches[1]));
    if (found == portals_.end()) {
      response.status = 404;
      return;
    }
    stopped = std::move(found->second);
    portals_.erase(found);
  }
  // The portal stops here, outside the lock: stopping waits for its connections to end.
}

void PortalService::route_requests() {
  server_->set_pre_routing_handler([this](const httplib::Request&, httplib::Response&) {
    const std::lock_guard lock(mutex_);
    last_request_ = std::chrono::steady_clock::now();
    return httplib::Server::HandlerResponse::Unhandled;
  });
  server_->set_exception_handler([](const httplib::Request&, httplib::Response& response, std::exception_ptr error) {
    response.status = 500;
    try {
      std::rethrow_exception(error);
    } catch (const std::exception& caught) {
      response.set_content(caught.what(), "text/plain");
    }
  });
  // Every request about one portal: 404 when the service has no such portal.
  auto on_portal = [this](auto handle) {
    return [this, handle](const httplib::Request& request, httplib::Response& response) {
      const std::shared_ptr<Portal> found = portal(request);
      if (!found) {
        response.status = 404;
        response.set_content("no such portal", "text/plain");
        return;
      }
      handle(*found, request, response);
    };
  };

  server_->Get("/clock", [](const httplib::Request&, httplib::Response& response) {
    answer(response, wire::encode_number(steady_nanoseconds()));
  });
  server_->Post("/stop", [this](const httplib::Request&, httplib::Response&) { server_->stop(); });
  server_->Post("/portals", [this](const httplib::Request& request, httplib::Response& response) {
    start_portal(request, response);
  });
  server_->Delete(portal_pattern, [this](const httplib::Request& request, httplib::Response& response) {
    stop_portal(request, response);
  });
  server_->Get(portal_route("/model"), on_portal([](Portal& portal, const httplib::Request&, httplib::Response& response) {
    answer(response, wire::encode(portal.model()));
  }));
  server_->Put(portal_route("/model"), on_portal([](Portal& portal, const httplib::Request& request, httplib::Response&) {
    test_portal::Model model = wire::decode_model(request.body);
    portal.modify_model([&](test_portal::Model& served) { served = std::move(model); });
  }));
  server_->Post(portal_route("/faults"), on_portal([](Portal& portal, const httplib::Request& request, httplib::Response&) {
    wire::FaultRule rule = wire::decode_fault_rule(request.body);
    portal.faults().add(std::move(rule.route), std::move(rule.fault), rule.trigger);
  }));
  server_->Delete(portal_route("/faults"), on_portal([](Portal& portal, const httplib::Request&, httplib::Response&) {
    portal.faults().clear();
  }));
  server_->Get(portal_route("/requests"), on_portal([](Portal& portal, const httplib::Request&, httplib::Response& response) {
    answer(response, wire::encode(portal.requests()));
  }));
  server_->Delete(portal_route("/requests"), on_portal([](Portal& portal, const httplib::Request&, httplib::Response&) {
    portal.clear_log();
  }));
  server_->Get(portal_route("/connections"), on_portal([](Portal& portal, const httplib::Request&, httplib::Response& response) {
    answer(response, wire::encode_number(static_cast<std::int64_t>(portal.connection_count())));
  }));
  server_->Get(portal_route("/closed-connections"), on_portal([](Portal& portal, const httplib::Request&, httplib::Response& response) {
    answer(response, wire::encode_number(static_cast<std::int64_t>(portal.closed_connection_count())));
  }));
  server_->Delete(portal_route("/sessions"), on_portal([](Portal& portal, const httplib::Request&, httplib::Response&) {
    portal.expire_sessions();
  }));
}

}  // namespace tavrell_downloader::testportal
