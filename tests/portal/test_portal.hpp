#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "portal/faults.hpp"
#include "portal/idle_closer.hpp"
#include "portal/model.hpp"
#include "portal/portal_options.hpp"
#include "portal/request_log.hpp"
#include "portal/sessions.hpp"
#include "portal/stop_signal.hpp"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

// An independent double of the print shop's customer portal on loopback, over HTTP or HTTPS:
// sign-in, order overview, order detail pages and invoice PDFs from an in-memory Model, with
// fault switches and a log of every request and connection.
namespace tavrell_downloader::test_portal {

class TestPortal {
 public:
  // Starts listening before it returns; throws std::runtime_error when it cannot.
  explicit TestPortal(Model model, PortalOptions options = {});
  // Stops at once: delays are cut short and idle connections closed.
  ~TestPortal();
  TestPortal(const TestPortal&) = delete;
  TestPortal& operator=(const TestPortal&) = delete;

  // "https://localhost:PORT/" over HTTPS (the certificate's name), "http://127.0.0.1:PORT/"
  // over HTTP; the port is left out when it is the scheme's default.
  std::string base_url() const;
  // The same server under its other name ("127.0.0.1" for "localhost" and back).
  std::string other_host_base_url() const;
  int port() const { return port_; }
  bool https() const { return options_.https; }

  static std::string ca_file();              // the test CA that signed the server certificate
  static std::string untrusted_cert_file();  // the self-signed certificate nobody trusts

  Faults& faults() { return faults_; }

  Model model() const;
  void modify_model(const std::function<void(Model&)>& change);

  // Forgets every session, as if the portal had been restarted.
  void expire_sessions() { sessions_.forget_all(); }

  std::vector<RecordedRequest> requests() const { return log_.snapshot(); }
  std::vector<RecordedRequest> requests_to(std::string_view path) const;
  // The clock the arrival times are read on, now: a request sent after the call arrives
  // no earlier than this.
  std::chrono::steady_clock::time_point clock() const { return std::chrono::steady_clock::now(); }
  // Connections accepted since the start or the last clear_log().
  std::size_t connection_count() const { return connections_.load(); }
  // Connections that have ended since the start, whichever side closed them; never cleared, so
  // that a test can wait for the next one to end.
  std::size_t closed_connection_count() const { return closed_connections_.load(); }
  void clear_log();

 private:
  struct Reply;

  void handle(const httplib::Request& request, httplib::Response& response);
  Reply route(const httplib::Request& request, const std::string& session, httplib::Response& response);
  std::pair<std::string, std::string> set_cookie(const std::string& session) const;
  Reply start_page(const std::string& session);
  Reply sign_in_form(const httplib::Request& request, std::string session, httplib::Response& response);
  Reply account_page(const httplib::Request& request, const std::string& session);
  Reply detail_page(const httplib::Request& request, const std::string& session);
  Reply invoice(const httplib::Request& request, const std::string& session);
  Reply hop(const httplib::Request& request);
  std::string host_name() const;
  std::string other_host_name() const;
  std::string origin() const;  // the base URL without its final slash
  std::string redirect_location(const Redirect& redirect, const std::string& target) const;
  void send(const httplib::Request& request, httplib::Response& response, Reply reply, const Fault& fault);
  void record(const httplib::Request& request);

  PortalOptions options_;
  mutable std::mutex model_mutex_;
  Model model_;
  Faults faults_;
  Sessions sessions_;
  RequestLog log_;
  std::atomic<std::size_t> connections_{0};
  std::atomic<std::size_t> closed_connections_{0};
  StopSignal stop_;
  std::unique_ptr<httplib::Server> server_;
  int port_ = 0;
  std::unique_ptr<IdleCloser> idle_closer_;
  std::thread listener_;
};

}  // namespace tavrell_downloader::test_portal
