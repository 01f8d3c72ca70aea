#include "portal/test_portal.hpp"

#include <fmt/format.h>
#include <httplib.h>

#include <charconv>
#include <optional>
#include <stdexcept>

#include "portal/body_delivery.hpp"
#include "portal/connection_tracker.hpp"
#include "portal/latin1.hpp"
#include "portal/pages.hpp"
#include "portal/pdf_body.hpp"
#include "portal/socket_control.hpp"

namespace tavrell_downloader::test_portal {

struct TestPortal::Reply {
  int status = 200;
  std::string content_type = "text/html; charset=utf-8";
  std::vector<std::pair<std::string, std::string>> headers;
  std::string text;
  std::optional<PdfBody> pdf;

  static Reply page(std::string html) { return {200, "text/html; charset=utf-8", {}, std::move(html), {}}; }
  static Reply redirect(std::string location, int status = 302) {
    return {status, "text/html; charset=utf-8", {{"Location", std::move(location)}}, {}, {}};
  }
};

namespace {

constexpr const char* hop_path = "/__hop";

std::string data_file(const char* name) { return fmt::format("{}/{}", TAVRELL_TEST_DATA_DIR, name); }

std::optional<std::size_t> positive_number(const std::string& text) {
  std::size_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size() || value == 0) {
    return std::nullopt;
  }
  return value;
}

std::string percent_encode(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                            c == '-' || c == '.' || c == '_' || c == '~';
    out += unreserved ? std::string(1, static_cast<char>(c)) : fmt::format("%{:02X}", c);
  }
  return out;
}

bool has_no_body(int status) { return status < 200 || status == 204 || status == 304; }

std::unique_ptr<httplib::Server> make_server(const PortalOptions& options) {
  if (!options.https) {
    return std::make_unique<httplib::Server>();
  }
  const bool trusted = options.certificate == ServerCertificate::TestCa;
  const std::string certificate = data_file(trusted ? "localhost.pem" : "untrusted.pem");
  const std::string key = data_file(trusted ? "localhost.key" : "untrusted.key");
  auto server = std::make_unique<httplib::SSLServer>(certificate.c_str(), key.c_str());
  if (!server->is_valid()) {
    throw std::runtime_error("test portal: cannot load the server certificate " + certificate);
  }
  return server;
}

}  // namespace

TestPortal::TestPortal(Model model, PortalOptions options)
    : options_(std::move(options)), model_(std::move(model)), server_(make_server(options_)) {
  socket_control::ignore_broken_pipes();
  server_->new_task_queue = [this] {
    return new ConnectionTracker(options_.threads, connections_, [this](std::size_t id) {
      if (idle_closer_) idle_closer_->forget(id);
      ++closed_connections_;
    });
  };
  server_->set_keep_alive_max_count(1'000'000);
  // The library's own keep-alive timeout ends a TLS connection with a close_notify; where
  // there must be none, the idle closer comes first.
  const bool library_closes = options_.idle_close == IdleClose::WithCloseNotify;
  server_->set_keep_alive_timeout(options_.keep_alive_seconds + (library_closes ? 0 : 60));
  server_->set_write_timeout(60);
  server_->set_tcp_nodelay(true);
  server_->set_socket_options(socket_control::listen_exclusively);
  auto handler = [this](const httplib::Request& request, httplib::Response& response) { handle(request, response); };
  // The library calls its logger once the answer has been written, body and all.
  server_->set_logger([this](const httplib::Request&, const httplib::Response&) {
    if (idle_closer_) idle_closer_->note_answered(ConnectionTracker::current_connection_id());
  });
  server_->Get(".*", handler);
  server_->Post(".*", handler);

  port_ = options_.port == 0 ? server_->bind_to_any_port(options_.host)
                             : (server_->bind_to_port(options_.host, options_.port) ? options_.port : -1);
  if (port_ <= 0) {
    throw std::runtime_error(fmt::format("test portal: cannot listen on {} port {}", options_.host, options_.port));
  }
  if (!library_closes) {
    idle_closer_ = std::make_unique<IdleCloser>(port_, std::chrono::seconds(options_.keep_alive_seconds));
  }
  listener_ = std::thread([this] { server_->listen_after_bind(); });
  // The library has no "ready" signal; it is listening once it reports running.
  for (int attempt = 0; attempt < 10'000 && !server_->is_running(); ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

TestPortal::~TestPortal() {
  stop_.stop();
  server_->stop();
  // Idle keep-alive connections would otherwise hold the worker threads until they time out.
  socket_control::shut_down_connections(port_);
  listener_.join();
}

// Over HTTPS the certificate's name, so that a client checking it is satisfied.
std::string TestPortal::host_name() const {
  return options_.https && options_.host == "127.0.0.1" ? "localhost" : options_.host;
}

std::string TestPortal::base_url() const {
  const bool default_port = port_ == (options_.https ? 443 : 80);
  return fmt::format("{}://{}{}/", options_.https ? "https" : "http", host_name(),
                     default_port ? "" : fmt::format(":{}", port_));
}

std::string TestPortal::origin() const {
  const std::string base = base_url();
  return base.substr(0, base.size() - 1);
}

std::string TestPortal::other_host_base_url() const {
  return fmt::format("{}://{}:{}/", options_.https ? "https" : "http", other_host_name(), port_);
}

std::string TestPortal::other_host_name() const { return host_name() == "localhost" ? "127.0.0.1" : "localhost"; }

std::string TestPortal::ca_file() { return data_file("test-ca.pem"); }

std::string TestPortal::untrusted_cert_file() { return data_file("untrusted.pem"); }

Model TestPortal::model() const {
  std::lock_guard lock(model_mutex_);
  return model_;
}

void TestPortal::modify_model(const std::function<void(Model&)>& change) {
  std::lock_guard lock(model_mutex_);
  change(model_);
}

std::vector<RecordedRequest> TestPortal::requests_to(std::string_view path) const {
  return only_requests_to(log_.snapshot(), path);
}

void TestPortal::clear_log() {
  log_.clear();
  connections_ = 0;
}

void TestPortal::record(const httplib::Request& request) {
  RecordedRequest recorded;
  recorded.connection_id = ConnectionTracker::current_connection_id();
  recorded.arrival = std::chrono::steady_clock::now();
  recorded.method = request.method;
  recorded.target = request.target;
  recorded.path = request.path;
  recorded.headers.assign(request.headers.begin(), request.headers.end());
  if (request.method == "POST") {
    recorded.body = request.body;
  }
  log_.record(std::move(recorded));
}

void TestPortal::handle(const httplib::Request& request, httplib::Response& response) {
  const std::size_t connection = ConnectionTracker::current_connection_id();
  if (idle_closer_ && !idle_closer_->note_answering(connection, request.remote_port)) return;
  record(request);
  const Fault fault = faults_.next_for(request.path);
  std::string session = session_cookie(request.get_header_value("Cookie"));
  if (!sessions_.exists(session)) {
    session.clear();
  }
  if (fault.expire_session && !session.empty()) {
    sessions_.forget(session);
    session.clear();
  }
  if (fault.head_delay.count() > 0 && !stop_.wait_for(fault.head_delay)) {
    response.status = 503;
    return;
  }
  Reply reply = fault.redirect ? Reply::redirect(redirect_location(*fault.redirect, request.target), fault.redirect->status)
                               : route(request, session, response);
  send(request, response, std::move(reply), fault);
}

TestPortal::Reply TestPortal::route(const httplib::Request& request, const std::string& session,
                                    httplib::Response& response) {
  const std::string& path = request.path;
  if (path == "/" && request.method == "POST") {
    return sign_in_form(request, session, response);
  }
  if (path == "/") {
    return start_page(session);
  }
  if (path == "/konto_tracking.htm") {
    return account_page(request, session);
  }
  if (path == "/konto_tracking_detail.htm") {
    return detail_page(request, session);
  }
  if (path == "/auftrag_rechnung.htm") {
    return invoice(request, session);
  }
  if (path == hop_path) {
    return hop(request);
  }
  return {404, "text/html; charset=utf-8", {}, pages::status_page(404), {}};
}

std::pair<std::string, std::string> TestPortal::set_cookie(const std::string& session) const {
  return {"Set-Cookie",
          fmt::format("{}={}; path=/; HttpOnly{}", Sessions::cookie_name, session, options_.https ? "; Secure" : "")};
}

// Every page shown to a visitor without a signed-in session is the start page with the
// sign-in form; a visitor without a session gets one.
TestPortal::Reply TestPortal::start_page(const std::string& session) {
  if (const auto account = sessions_.account(session)) {
    std::lock_guard lock(model_mutex_);
    return Reply::page(pages::signed_in_start_page(model_.accounts.at(*account)));
  }
  Reply reply = Reply::page(pages::start_page(false));
  if (session.empty()) {
    reply.headers.push_back(set_cookie(sessions_.create()));
  }
  return reply;
}

TestPortal::Reply TestPortal::sign_in_form(const httplib::Request& request, std::string session,
                                           httplib::Response&) {
  if (request.get_param_value("DoLogOut") == "1") {
    sessions_.sign_out(session);
    return start_page(session);
  }
  if (request.get_param_value("DoLogin") != "1") {
    return start_page(session);
  }
  std::vector<std::pair<std::string, std::string>> cookie;
  if (session.empty()) {
    session = sessions_.create();
    cookie.push_back(set_cookie(session));
  }
  std::lock_guard lock(model_mutex_);
  const auto account =
      find_account(model_, request.get_param_value("kundennr"), request.get_param_value("kundenpasswort"));
  Reply reply;
  if (!account) {
    reply = Reply::page(pages::start_page(true));
  } else {
    sessions_.sign_in(session, *account);
    switch (model_.login_answer) {
      case LoginAnswer::SignedInPage: reply = Reply::page(pages::signed_in_start_page(model_.accounts[*account])); break;
      case LoginAnswer::RedirectToAccount: reply = Reply::redirect("/konto_tracking.htm"); break;
      case LoginAnswer::Unrecognized: reply = Reply::page(pages::unrecognized_page()); break;
    }
  }
  reply.headers.insert(reply.headers.end(), cookie.begin(), cookie.end());
  return reply;
}

TestPortal::Reply TestPortal::account_page(const httplib::Request& request, const std::string& session) {
  const auto account = sessions_.account(session);
  if (!account) {
    return start_page(session);
  }
  std::lock_guard lock(model_mutex_);
  const std::size_t limit = model_.fixed_page_size.value_or(
      positive_number(request.get_param_value("limit")).value_or(model_.default_page_size));
  const std::size_t page = positive_number(request.get_param_value("page")).value_or(1);
  return Reply::page(pages::overview_page(model_.accounts.at(*account), page, limit));
}

TestPortal::Reply TestPortal::detail_page(const httplib::Request& request, const std::string& session) {
  const auto account = sessions_.account(session);
  if (!account) {
    return start_page(session);
  }
  std::lock_guard lock(model_mutex_);
  const Account& owner = model_.accounts.at(*account);
  return Reply::page(pages::detail_page(owner, find_order_by_nid(owner, request.get_param_value("nId"))));
}

TestPortal::Reply TestPortal::invoice(const httplib::Request& request, const std::string& session) {
  const auto account = sessions_.account(session);
  if (!account) {
    return start_page(session);
  }
  std::lock_guard lock(model_mutex_);
  const Invoice* found = find_invoice(model_.accounts.at(*account), request.get_param_value("j"));
  if (found == nullptr) {
    return {404, "text/html; charset=utf-8", {}, pages::status_page(404), {}};
  }
  Reply reply{200, "application/pdf", {}, {}, PdfBody(found->number, found->size)};
  reply.headers.emplace_back("Content-Disposition", fmt::format("attachment; filename=\"Rechnung_{}.pdf\"", found->number));
  reply.headers.emplace_back("Cache-Control", "private, no-store");
  return reply;
}

TestPortal::Reply TestPortal::hop(const httplib::Request& request) {
  const std::size_t left = positive_number(request.get_param_value("left")).value_or(1);
  const std::string target = request.get_param_value("to");
  if (left <= 1) {
    return Reply::redirect(target);
  }
  return Reply::redirect(fmt::format("{}{}?left={}&to={}", origin(), hop_path, left - 1, percent_encode(target)));
}

std::string TestPortal::redirect_location(const Redirect& redirect, const std::string& target) const {
  const std::string scheme = options_.https ? "https" : "http";
  if (redirect.hops > 1) {
    Redirect last = redirect;
    last.hops = 1;
    return fmt::format("{}{}?left={}&to={}", origin(), hop_path, redirect.hops - 1,
                       percent_encode(redirect_location(last, target)));
  }
  const std::string host = host_name();
  switch (redirect.target) {
    case Redirect::Target::SameOrigin: return origin() + target;
    case Redirect::Target::OtherHost:
      return fmt::format("{}://{}:{}{}", scheme, other_host_name(), port_, target);
    case Redirect::Target::OtherPort: return fmt::format("{}://{}:{}{}", scheme, host, port_ + 1, target);
    case Redirect::Target::PlainHttp: return fmt::format("http://{}:{}{}", host, port_, target);
    case Redirect::Target::ExplicitPort: return fmt::format("{}://{}:{}{}", scheme, host, port_, target);
    case Redirect::Target::BlobOfSameOrigin: return "blob:" + origin() + target;
    case Redirect::Target::Location: return redirect.location;
  }
  return origin() + target;
}

void TestPortal::send(const httplib::Request& request, httplib::Response& response, Reply reply, const Fault& fault) {
  reply.status = fault.status.value_or(reply.status);
  if (fault.body) {
    reply.text = *fault.body;
    reply.pdf.reset();
  }
  if (fault.latin1_charset && !reply.pdf) {
    reply.text = encode_latin1(reply.text);
    reply.content_type = "text/html; charset=" + *fault.latin1_charset;
  }
  if (fault.content_disposition) {
    std::erase_if(reply.headers, [](const auto& field) { return field.first == "Content-Disposition"; });
    for (const std::string& value : *fault.content_disposition) {
      reply.headers.emplace_back("Content-Disposition", value);
    }
  }
  reply.headers.insert(reply.headers.end(), fault.extra_headers.begin(), fault.extra_headers.end());

  response.status = reply.status;
  for (auto& [name, value] : reply.headers) {
    response.headers.emplace(name, value);
  }
  const std::optional<std::string> content_type = fault.content_type.value_or(reply.content_type);
  if (has_no_body(reply.status)) {
    return;
  }
  BodySource body;
  if (reply.pdf) {
    auto pdf = std::make_shared<const PdfBody>(*reply.pdf);
    body = {pdf->size(), [pdf](std::uint64_t offset, std::span<char> out) { pdf->read(offset, out); }};
  } else if (fault.endless_body) {
    body = BodySource::endless();
  } else {
    body = BodySource::text(std::move(reply.text));
  }
  deliver(request, response, content_type, std::move(body), Delivery::from(fault), stop_);
}

}  // namespace tavrell_downloader::test_portal
