#include "vendor/vendor_client.hpp"

#include "error/try.hpp"
#include "logging/event.hpp"
#include "logging/panic.hpp"
#include "platform/system_proxy.hpp"
#include "vendor/portal_origin.hpp"
#include "web/encoding/decode.hpp"
#include "web/http/proxy_choice.hpp"
#include "web/http/redirects.hpp"
#include "web/http/system_proxy_choice.hpp"

#include <thread>

namespace tavrell_downloader::vendor {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view log_target = "tavrell_downloader::vendor";

constexpr std::string_view user_agent = "tvx-invoice-downloader/" TAVRELL_VERSION;

// The portal's pages are about 100 KB; an answer past this is broken or hostile, and
// reading on would only fill the memory until the timeout.
constexpr std::size_t max_html_bytes = 16 * 1024 * 1024;

// Counting the address first requested: at most nine redirects are followed.
constexpr std::size_t max_addresses_per_request = 10;

web::http::RedirectPolicy same_origin_policy(const web::url::Url& base_url) {
  return {
      .allows = [&base_url](const web::url::Url& target, std::size_t visited) {
        return visited < max_addresses_per_request && is_portal_origin(target, base_url);
      },
      .refusal = "unsupported vendor redirect",
  };
}

}  // namespace

ClientSettings ClientSettings::product() {
  return {.extra_ca_file = std::nullopt, .total_timeout = 30s, .connect_timeout = 10s, .request_interval = 100ms};
}

VendorError to_vendor_error(const web::http::TransportError& error) {
  switch (error.kind()) {
    case web::http::TransportError::Kind::Timeout: return VendorError::timeout(error.problem());
    case web::http::TransportError::Kind::RedirectRefused: return VendorError::redirect();
    case web::http::TransportError::Kind::Initialization:
    case web::http::TransportError::Kind::TooLarge:
    case web::http::TransportError::Kind::Network: return VendorError::network(error.problem());
  }
  logging::panic("a transport error has one of its declared kinds");
}

VendorClient::VendorClient(web::url::Url base_url, std::chrono::milliseconds total_timeout,
                           std::unique_ptr<web::http::Session> session,
                           std::unique_ptr<RequestPacer> pacer)
    : base_url_(std::move(base_url)),
      total_timeout_(total_timeout),
      session_(std::move(session)),
      pacer_(std::move(pacer)) {}

VendorClient::VendorClient(VendorClient&&) noexcept = default;
VendorClient& VendorClient::operator=(VendorClient&&) noexcept = default;
VendorClient::~VendorClient() = default;

std::expected<VendorClient, VendorError> VendorClient::create() {
  auto base_url = web::url::Url::parse(TAVRELL_PORTAL_BASE_URL);
  // The address is a constant of the build: a broken one is a build mistake.
  if (!base_url) logging::panic("the configured portal address is a valid URL");
  return with_base_url(std::move(*base_url));
}

std::expected<VendorClient, VendorError> VendorClient::with_base_url(web::url::Url base_url) {
  return build(std::move(base_url), ClientSettings::product());
}

namespace {

// The proxy variables first, as every command-line tool reads them; where none is set at
// all, the proxy the user set for the whole system.
std::expected<web::http::ProxyChoice, web::http::UnusableProxySetting> choose_portal_proxy(
    const web::url::Url& base_url) {
  auto choice = web::http::choose_proxy(base_url, web::http::process_environment);
  if (!choice || !choice->variable.empty()) return choice;
  const auto system = platform::system_proxy_settings();
  if (!system) return choice;
  return web::http::choose_system_proxy(base_url, system->servers, system->bypass);
}

// Every request of a client goes to the portal's own origin, so one decision serves them all.
std::expected<std::optional<web::http::Proxy>, VendorError> portal_proxy(const web::url::Url& base_url) {
  auto choice = choose_portal_proxy(base_url);
  if (!choice) {
    logging::error(log_target, "proxy setting not usable", {{"variable", logging::text(choice.error().variable)}});
    return std::unexpected(VendorError::client_initialization());
  }
  if (choice->proxy) {
    logging::info(log_target, "connecting through a proxy",
                  {{"proxy", logging::text(choice->proxy->description())},
                   {"variable", logging::text(choice->variable)}});
  } else if (!choice->variable.empty()) {
    logging::info(log_target, "connecting without a proxy", {{"variable", logging::text(choice->variable)}});
  }
  return std::move(choice->proxy);
}

}  // namespace

std::expected<VendorClient, VendorError> VendorClient::build(web::url::Url base_url,
                                                             const ClientSettings& settings) {
  TRY_ASSIGN(auto proxy, portal_proxy(base_url));
  auto session = web::http::Session::create({
      .user_agent = std::string(user_agent),
      .connect_timeout = settings.connect_timeout,
      .extra_ca_file = settings.extra_ca_file,
      .proxy = std::move(proxy),
  });
  if (!session) return std::unexpected(VendorError::client_initialization());
  return VendorClient(std::move(base_url), settings.total_timeout, std::move(*session),
                      std::make_unique<RequestPacer>(settings.request_interval));
}

std::expected<web::http::Response, VendorError> VendorClient::send_request(
    web::http::Request request) const {
  if (!is_portal_origin(request.url, base_url_)) {
    return std::unexpected(VendorError::redirect());
  }
  const auto start = pacer_->reserve(web::http::Clock::now());
  // One sleep can end up to a millisecond early where the runtime sleeps in whole
  // milliseconds (MinGW's, on Windows), and the portal must never see two requests closer
  // together than the interval.
  while (web::http::Clock::now() < start) std::this_thread::sleep_until(start);
  const auto deadline = web::http::Clock::now() + total_timeout_;
  auto response = web::http::send_following_redirects(*session_, std::move(request),
                                                      same_origin_policy(base_url_),
                                                      deadline);
  if (!response) return std::unexpected(to_vendor_error(response.error()));
  return std::move(*response);
}

std::expected<std::string, VendorError> VendorClient::read_html(web::http::Response response) const {
  if (response.status() < 200 || response.status() > 299) {
    return std::unexpected(VendorError::http_status(response.status()));
  }
  auto body = response.read_to_end(max_html_bytes);
  if (!body && body.error().kind() == web::http::TransportError::Kind::TooLarge) {
    logging::error(log_target, "page larger than the limit", {{"limit_bytes", max_html_bytes}});
  }
  if (!body) return std::unexpected(to_vendor_error(body.error()));
  return web::encoding::decode_html_body(response.headers().first("Content-Type"), *body);
}

}  // namespace tavrell_downloader::vendor
