#include "web/http/session.hpp"

#include "logging/event.hpp"
#include "web/ascii.hpp"
#include "web/http/curl_failure.hpp"

#include <curl/curl.h>
#include <fmt/format.h>

#include <algorithm>
#include <mutex>
#include <string_view>
#include <vector>

namespace tavrell_downloader::web::http {
namespace {

constexpr std::string_view log_target = "tavrell_downloader::web::http";

bool initialize_curl_once() {
  static const CURLcode result = curl_global_init(CURL_GLOBAL_DEFAULT);
  return result == CURLE_OK;
}

struct EasyDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct MultiDeleter {
  void operator()(CURLM* handle) const { curl_multi_cleanup(handle); }
};
struct SlistDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
struct UrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
struct CurlStringDeleter {
  void operator()(char* text) const { curl_free(text); }
};

using EasyHandle = std::unique_ptr<CURL, EasyDeleter>;
using MultiHandle = std::unique_ptr<CURLM, MultiDeleter>;
using HeaderList = std::unique_ptr<curl_slist, SlistDeleter>;
using CurlUrl = std::unique_ptr<CURLU, UrlDeleter>;
using CurlString = std::unique_ptr<char, CurlStringDeleter>;

constexpr std::string_view whitespace = " \t";

// No portal page needs a head this large; a server that sends more is not believed.
constexpr std::size_t max_head_bytes = 256 * 1024;

std::string_view trim(std::string_view text) {
  const auto first = text.find_first_not_of(whitespace);
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(whitespace);
  return text.substr(first, last - first + 1);
}

std::string_view without_line_end(std::string_view line) {
  if (line.ends_with('\n')) line.remove_suffix(1);
  if (line.ends_with('\r')) line.remove_suffix(1);
  return line;
}

TransportError::Kind kind_of(CURLcode code) {
  return code == CURLE_OPERATION_TIMEDOUT ? TransportError::Kind::Timeout
                                          : TransportError::Kind::Network;
}

// The state of the one transfer a session runs at a time.
struct Transfer {
  TransferId id = 0;
  bool in_multi = false;
  bool done = false;
  CURLcode result = CURLE_OK;
  std::string failure_detail;
  LibraryFailure library_failure;
  Clock::time_point deadline;

  // For the log: the method, and the address without its query, which may carry ids.
  std::string_view method;
  std::string address;

  std::optional<std::uint16_t> status;
  std::vector<HeaderField> headers;
  std::size_t head_bytes = 0;
  bool head_complete = false;

  bool body_wanted = false;
  std::optional<std::string> chunk;

  HeaderList header_list;
  CurlUrl url;
};

}  // namespace

struct Session::Impl {
  // Declared before the multi handle so that it is destroyed after it.
  EasyHandle easy;
  MultiHandle multi;
  std::mutex mutex;
  Transfer transfer;
  TransferId last_id = 0;
  SessionSettings settings;
  char error_buffer[CURL_ERROR_SIZE] = {};

  ~Impl() {
    if (easy) stop_transfer(CURLE_ABORTED_BY_CALLBACK, "session closed");
  }

  std::expected<void, TransportError> switch_cookies_on();
  std::expected<void, TransportError> configure();
  std::expected<void, TransportError> begin_request();
  std::expected<void, TransportError> configure_request(const Request& request);
  std::expected<void, TransportError> use_url(const url::Url& url);
  void stop_transfer(CURLcode result, std::string detail);
  void log_proxy_failure();
  void log_failure();
  void forget_request_data();
  void collect_finished();
  template <typename Ready>
  void drive_until(Ready ready);
  TransportError failure() const;

  static std::size_t on_header(char* data, std::size_t size, std::size_t count, void* self);
  static std::size_t on_body(char* data, std::size_t size, std::size_t count, void* self);
};

namespace {

template <typename Value>
bool set_option(CURL* easy, CURLoption option, Value value) {
  return curl_easy_setopt(easy, option, value) == CURLE_OK;
}

}  // namespace

// Handing curl a cookie line switches its cookie engine on; an empty line adds no cookie. No
// cookie file is read and, with no cookie jar file set, none is ever written. The engine and
// its cookies outlive a reset of the handle, so this is done once. (The usual switch, an
// empty cookie file name, lives in the options a reset clears, and a reset in this curl
// drops that list of file names without freeing it.)
std::expected<void, TransportError> Session::Impl::switch_cookies_on() {
  if (!set_option(easy.get(), CURLOPT_COOKIELIST, "")) {
    return std::unexpected(
        TransportError(TransportError::Kind::Initialization, "could not switch the cookies on"));
  }
  return {};
}

std::expected<void, TransportError> Session::Impl::configure() {
  CURL* handle = easy.get();
  const bool configured =
      set_option(handle, CURLOPT_PROTOCOLS_STR, "http,https") &&
      set_option(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") &&
      set_option(handle, CURLOPT_FOLLOWLOCATION, 0L) &&
      set_option(handle, CURLOPT_USERAGENT, settings.user_agent.c_str()) &&
      set_option(handle, CURLOPT_CONNECTTIMEOUT_MS,
                 static_cast<long>(settings.connect_timeout.count())) &&
      // The proxy was chosen by the caller; an empty exemption list keeps the HTTP library
      // from second-guessing that choice with no_proxy from the environment.
      set_option(handle, CURLOPT_PROXY,
                 settings.proxy ? settings.proxy->address_with_credentials().c_str() : "") &&
      set_option(handle, CURLOPT_NOPROXY, "") &&
      set_option(handle, CURLOPT_NOSIGNAL, 1L) &&
      // Windows' TLS (Schannel) otherwise refuses every certificate whose revocation list
      // cannot be reached: a company's TLS-inspecting proxy, a local test CA. A certificate
      // known to be revoked is still refused. The other TLS libraries ignore the flag.
      set_option(handle, CURLOPT_SSL_OPTIONS, static_cast<long>(CURLSSLOPT_REVOKE_BEST_EFFORT)) &&
      set_option(handle, CURLOPT_ERRORBUFFER, error_buffer) &&
      set_option(handle, CURLOPT_HEADERFUNCTION, &Impl::on_header) &&
      set_option(handle, CURLOPT_HEADERDATA, this) &&
      set_option(handle, CURLOPT_WRITEFUNCTION, &Impl::on_body) &&
      set_option(handle, CURLOPT_WRITEDATA, this) &&
      (!settings.extra_ca_file ||
       set_option(handle, CURLOPT_CAINFO, settings.extra_ca_file->c_str()));
  if (!configured) {
    return std::unexpected(
        TransportError(TransportError::Kind::Initialization, "could not configure the session"));
  }
  return {};
}

// Hands curl the URL as a parsed handle and checks that curl reads the same scheme, host
// and port from it as our own parser did, so that the address checked is the one requested.
std::expected<void, TransportError> Session::Impl::use_url(const url::Url& url) {
  CurlUrl parsed(curl_url());
  if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.href().c_str(), 0) != CURLUE_OK) {
    return std::unexpected(TransportError(TransportError::Kind::Network, "URL not accepted"));
  }
  auto part = [&](CURLUPart which) -> std::optional<std::string> {
    char* text = nullptr;
    if (curl_url_get(parsed.get(), which, &text, CURLU_DEFAULT_PORT) != CURLUE_OK) return {};
    CurlString owned(text);
    return std::string(owned.get());
  };
  const auto origin = url.origin();
  auto equals = [](const std::optional<std::string>& read, std::string_view expected) {
    return read && ascii_equal_ignoring_case(*read, expected);
  };
  const bool same = equals(part(CURLUPART_SCHEME), origin.scheme()) &&
                    equals(part(CURLUPART_HOST), origin.host()) &&
                    equals(part(CURLUPART_PORT), std::to_string(origin.port()));
  if (!same) {
    return std::unexpected(
        TransportError(TransportError::Kind::Network, "URL read differently by the HTTP library"));
  }
  if (!set_option(easy.get(), CURLOPT_CURLU, parsed.get())) {
    return std::unexpected(TransportError(TransportError::Kind::Network, "URL not accepted"));
  }
  transfer.url = std::move(parsed);
  return {};
}

std::expected<void, TransportError> Session::Impl::configure_request(const Request& request) {
  CURL* handle = easy.get();
  transfer.method = request.body || request.method == Method::Post ? "POST" : "GET";
  transfer.address = request.url.origin().serialize() + std::string(request.url.pathname());
  if (auto used = use_url(request.url); !used) return used;

  std::vector<std::string> lines;
  if (request.body) {
    lines.push_back("Content-Type: " + request.body->content_type);
    // A small form is sent at once; waiting for "100 Continue" only adds a round trip.
    lines.emplace_back("Expect:");
  }
  for (const auto& field : request.headers) {
    if (!is_sendable(field)) {
      return std::unexpected(TransportError(TransportError::Kind::Network, "header not sendable"));
    }
    lines.push_back(field.name + ": " + field.value);
  }
  if (request.body && !is_sendable({"Content-Type", request.body->content_type})) {
    return std::unexpected(TransportError(TransportError::Kind::Network, "header not sendable"));
  }
  HeaderList list;
  for (const auto& line : lines) {
    curl_slist* extended = curl_slist_append(list.get(), line.c_str());
    if (extended == nullptr) {
      return std::unexpected(TransportError(TransportError::Kind::Network, "out of memory"));
    }
    (void)list.release();
    list.reset(extended);
  }

  const auto remaining = std::chrono::ceil<std::chrono::milliseconds>(transfer.deadline - Clock::now());
  const bool configured =
      set_option(handle, CURLOPT_HTTPHEADER, list.get()) &&
      set_option(handle, CURLOPT_TIMEOUT_MS, std::max<long>(1, static_cast<long>(remaining.count()))) &&
      (request.body ? set_option(handle, CURLOPT_POST, 1L) &&
                          set_option(handle, CURLOPT_POSTFIELDSIZE_LARGE,
                                     static_cast<curl_off_t>(request.body->bytes.size())) &&
                          set_option(handle, CURLOPT_COPYPOSTFIELDS, request.body->bytes.data())
                    : request.method == Method::Post
                          ? set_option(handle, CURLOPT_POST, 1L) &&
                                set_option(handle, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t{0}) &&
                                set_option(handle, CURLOPT_COPYPOSTFIELDS, "")
                          : set_option(handle, CURLOPT_HTTPGET, 1L));
  if (!configured) {
    return std::unexpected(TransportError(TransportError::Kind::Network, "request not accepted"));
  }
  transfer.header_list = std::move(list);
  return {};
}

void Session::Impl::stop_transfer(CURLcode result, std::string detail) {
  if (transfer.in_multi) {
    curl_multi_remove_handle(multi.get(), easy.get());
    transfer.in_multi = false;
  }
  if (!transfer.done) {
    transfer.done = true;
    transfer.result = result;
    transfer.failure_detail = std::move(detail);
    if (result != CURLE_OK && result != CURLE_ABORTED_BY_CALLBACK) {
      if (settings.proxy) log_proxy_failure();
      log_failure();
    }
  }
}

// Every failed request leaves the library's own code and text in the log, so that a refused,
// a reset and a timed-out connection can be told apart there, though the user sees one message
// for all of them.
void Session::Impl::log_failure() {
  auto& failure = transfer.library_failure;
  failure.code = transfer.result;
  failure.through_proxy = settings.proxy.has_value();
  curl_easy_getinfo(easy.get(), CURLINFO_OS_ERRNO, &failure.os_errno);
  curl_easy_getinfo(easy.get(), CURLINFO_HTTP_CONNECTCODE, &failure.tunnel_status);
  logging::warn(log_target, "request failed",
                {{"method", logging::display(transfer.method)},
                 {"url", logging::text(transfer.address)},
                 {"curl_code", logging::display(curl_code_name(failure.code))},
                 {"curl_error", logging::text(curl_code_text(failure.code))},
                 {"os_errno", static_cast<std::int64_t>(failure.os_errno)},
                 {"cause", logging::display(connection_problem_name(connection_problem(failure)))}});
}

// A failure behind a proxy may be the proxy's own (refused, asking for credentials, not
// reachable); the user sees the usual network message, so the log says that a proxy was
// in the way and how it answered the tunnel request, if it did.
void Session::Impl::log_proxy_failure() {
  long tunnel_status = 0;
  curl_easy_getinfo(easy.get(), CURLINFO_HTTP_CONNECTCODE, &tunnel_status);
  logging::warn(log_target, "request through proxy failed",
                {{"proxy", logging::text(settings.proxy->description())},
                 {"tunnel_status", static_cast<std::int64_t>(tunnel_status)}});
}

// A server may close a keep-alive connection while it is idle in the cache. Over TLS its
// close_notify then waits unread on the socket, so the HTTP library's liveness check takes
// the connection for alive; the request fails to go out, and the library sends it again on
// a fresh connection, as it may when no byte of an answer has come back. But it counts those
// fresh starts for the handle's whole life, not per request, and after the fifth in a run
// fails the next one outright. Resetting the handle before each request gives every request
// the library's whole allowance again; the cookies and the connection cache (the multi
// handle's) are not part of what a reset clears, so the session stays signed in and
// requests that follow each other still share one connection.
std::expected<void, TransportError> Session::Impl::begin_request() {
  stop_transfer(CURLE_ABORTED_BY_CALLBACK, "superseded");
  forget_request_data();
  curl_easy_reset(easy.get());
  transfer = Transfer();
  return configure();
}

// The easy handle keeps pointers to the header list and the URL of the last request; they
// are cleared before the transfer that owns them goes away.
void Session::Impl::forget_request_data() {
  curl_easy_setopt(easy.get(), CURLOPT_HTTPHEADER, nullptr);
  curl_easy_setopt(easy.get(), CURLOPT_CURLU, nullptr);
}

void Session::Impl::collect_finished() {
  int queued = 0;
  while (CURLMsg* message = curl_multi_info_read(multi.get(), &queued)) {
    if (message->msg != CURLMSG_DONE || message->easy_handle != easy.get()) continue;
    const CURLcode result = message->data.result;
    stop_transfer(result, result == CURLE_OK ? std::string()
                                             : fmt::format("{} ({})", curl_easy_strerror(result),
                                                           error_buffer));
  }
}

// Runs the transfer until `ready()` holds or the transfer has ended, and ends it with a
// timeout once the deadline has passed.
template <typename Ready>
void Session::Impl::drive_until(Ready ready) {
  while (!ready() && !transfer.done) {
    const auto now = Clock::now();
    if (now >= transfer.deadline) {
      stop_transfer(CURLE_OPERATION_TIMEDOUT, "deadline passed");
      return;
    }
    int running = 0;
    if (curl_multi_perform(multi.get(), &running) != CURLM_OK) {
      stop_transfer(CURLE_RECV_ERROR, "transfer engine failed");
      return;
    }
    collect_finished();
    if (ready() || transfer.done) return;
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(transfer.deadline - now);
    const int wait_ms = static_cast<int>(std::clamp<std::int64_t>(wait.count(), 1, 1000));
    if (curl_multi_poll(multi.get(), nullptr, 0, wait_ms, nullptr) != CURLM_OK) {
      stop_transfer(CURLE_RECV_ERROR, "transfer engine failed");
      return;
    }
  }
}

TransportError Session::Impl::failure() const {
  return TransportError(kind_of(transfer.result), transfer.failure_detail,
                        connection_problem(transfer.library_failure));
}

std::size_t Session::Impl::on_header(char* data, std::size_t size, std::size_t count, void* self) {
  auto& transfer = static_cast<Impl*>(self)->transfer;
  const std::size_t length = size * count;
  // Trailer fields after the body are not part of the head.
  if (transfer.head_complete) return length;
  transfer.head_bytes += length;
  // Returning less than was handed over fails the transfer.
  if (transfer.head_bytes > max_head_bytes) return 0;
  const auto line = without_line_end(std::string_view(data, length));
  if (line.starts_with("HTTP/")) {
    // Each response, interim ones included, starts over.
    transfer.headers.clear();
  } else if (line.empty()) {
    // The status line has been read by now; an interim (1xx) head is not the response's.
    long status = 0;
    curl_easy_getinfo(static_cast<Impl*>(self)->easy.get(), CURLINFO_RESPONSE_CODE, &status);
    if (status >= 200 && status <= 999) {
      transfer.status = static_cast<std::uint16_t>(status);
      transfer.head_complete = true;
    }
  } else if ((line.front() == ' ' || line.front() == '\t') && !transfer.headers.empty()) {
    // An obsolete folded line continues the previous field.
    auto& value = transfer.headers.back().value;
    value += ' ';
    value += trim(line);
  } else if (const auto colon = line.find(':'); colon != std::string_view::npos) {
    transfer.headers.push_back(
        {std::string(trim(line.substr(0, colon))), std::string(trim(line.substr(colon + 1)))});
  }
  return length;
}

// Takes one piece of the body when the reader has asked for one and pauses the transfer
// otherwise, so that the body is never held beyond the piece being handed over.
std::size_t Session::Impl::on_body(char* data, std::size_t size, std::size_t count, void* self) {
  auto& transfer = static_cast<Impl*>(self)->transfer;
  if (!transfer.body_wanted) return CURL_WRITEFUNC_PAUSE;
  transfer.body_wanted = false;
  transfer.chunk.emplace(data, size * count);
  return size * count;
}

Session::Session(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Session::~Session() = default;

std::expected<std::unique_ptr<Session>, TransportError> Session::create(
    const SessionSettings& settings) {
  const TransportError failed(TransportError::Kind::Initialization,
                              "could not initialize the HTTP library");
  if (!initialize_curl_once()) return std::unexpected(failed);
  auto impl = std::make_unique<Impl>();
  impl->easy.reset(curl_easy_init());
  impl->multi.reset(curl_multi_init());
  if (!impl->easy || !impl->multi) return std::unexpected(failed);
  impl->settings = settings;
  if (auto cookies = impl->switch_cookies_on(); !cookies) return std::unexpected(cookies.error());
  if (auto configured = impl->configure(); !configured) {
    return std::unexpected(configured.error());
  }
  return std::unique_ptr<Session>(new Session(std::move(impl)));
}

std::expected<ResponseHead, TransportError> Session::start(const Request& request,
                                                           Clock::time_point deadline) {
  std::lock_guard lock(impl_->mutex);
  const auto begun = impl_->begin_request();
  auto& transfer = impl_->transfer;
  transfer.id = ++impl_->last_id;
  transfer.deadline = deadline;
  if (!begun) {
    transfer.done = true;
    return std::unexpected(begun.error());
  }
  if (auto configured = impl_->configure_request(request); !configured) {
    impl_->stop_transfer(CURLE_ABORTED_BY_CALLBACK, configured.error().detail());
    return std::unexpected(configured.error());
  }
  if (curl_multi_add_handle(impl_->multi.get(), impl_->easy.get()) != CURLM_OK) {
    transfer.done = true;
    return std::unexpected(TransportError(TransportError::Kind::Network, "could not start"));
  }
  transfer.in_multi = true;
  impl_->drive_until([&] { return transfer.head_complete; });
  if (!transfer.head_complete) {
    if (transfer.result == CURLE_OK) {
      return std::unexpected(TransportError(TransportError::Kind::Network, "no response head"));
    }
    return std::unexpected(impl_->failure());
  }
  return ResponseHead{.transfer = transfer.id,
                      .status = *transfer.status,
                      .headers = HeaderFields(transfer.headers)};
}

std::expected<std::optional<std::string>, TransportError> Session::next_chunk(TransferId id) {
  std::lock_guard lock(impl_->mutex);
  auto& transfer = impl_->transfer;
  if (id != transfer.id) {
    return std::unexpected(TransportError(TransportError::Kind::Network, "transfer superseded"));
  }
  if (!transfer.chunk && !transfer.done && Clock::now() >= transfer.deadline) {
    impl_->stop_transfer(CURLE_OPERATION_TIMEDOUT, "deadline passed");
  }
  if (!transfer.chunk && !transfer.done) {
    transfer.body_wanted = true;
    // Resuming may hand over the piece held back while paused before it returns.
    if (curl_easy_pause(impl_->easy.get(), CURLPAUSE_CONT) != CURLE_OK) {
      impl_->stop_transfer(CURLE_RECV_ERROR, "could not resume the transfer");
    }
    impl_->drive_until([&] { return transfer.chunk.has_value(); });
  }
  if (transfer.chunk) {
    std::optional<std::string> chunk = std::move(transfer.chunk);
    transfer.chunk.reset();
    return chunk;
  }
  if (transfer.result != CURLE_OK) return std::unexpected(impl_->failure());
  return std::nullopt;
}

void Session::abandon(TransferId id) {
  std::lock_guard lock(impl_->mutex);
  if (id == impl_->transfer.id) impl_->stop_transfer(CURLE_ABORTED_BY_CALLBACK, "abandoned");
}

}  // namespace tavrell_downloader::web::http
