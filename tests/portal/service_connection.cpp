#include "portal/service_connection.hpp"

#include <curl/curl.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "portal/wire.hpp"

namespace tavrell_downloader::test_portal {
namespace {

std::string service_address() {
  const char* file = std::getenv("TVX_PORTAL_SERVICE_FILE");
  if (file == nullptr || *file == '\0') {
    throw std::runtime_error("TVX_PORTAL_SERVICE_FILE is not set: these tests need the portal service "
                             "(its ctest fixture starts it)");
  }
  std::ifstream in(file);
  std::string address;
  if (!std::getline(in, address) || address.empty()) {
    throw std::runtime_error(std::string("no portal service address in ") + file);
  }
  return address;
}

std::size_t append_to_string(char* data, std::size_t size, std::size_t count, void* out) {
  static_cast<std::string*>(out)->append(data, size * count);
  return size * count;
}

}  // namespace

struct ServiceConnection::Handle {
  Handle()
      : curl(curl_easy_init()),
        // Not curl's default form type: the service would hold a form to a form's size limit.
        headers(curl_slist_append(nullptr, "Content-Type: application/cbor")) {
    if (curl == nullptr || headers == nullptr) throw std::runtime_error("portal service: curl_easy_init failed");
  }
  ~Handle() {
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;

  CURL* curl;
  curl_slist* headers;
};

ServiceConnection& ServiceConnection::shared() {
  static ServiceConnection connection(service_address());
  return connection;
}

ServiceConnection::ServiceConnection(std::string address)
    : address_(std::move(address)), handle_(std::make_unique<Handle>()), clock_offset_(measure_clock_offset()) {}

ServiceConnection::~ServiceConnection() = default;

std::string ServiceConnection::exchange(std::string_view method, std::string_view path, std::string_view body) {
  const std::lock_guard lock(mutex_);
  CURL* curl = handle_->curl;
  curl_easy_reset(curl);
  const std::string url = address_ + std::string(path);
  const std::string request_method(method);
  std::string answer;
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request_method.c_str());
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, handle_->headers);
  curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, 120L);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, append_to_string);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer);
  if (!body.empty()) {
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  }
  const CURLcode result = curl_easy_perform(curl);
  if (result != CURLE_OK) {
    throw std::runtime_error("portal service at " + address_ + ": " + curl_easy_strerror(result));
  }
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  if (status < 200 || status > 299) {
    throw std::runtime_error("portal service: " + request_method + " " + std::string(path) + " answered " +
                             std::to_string(status) + ": " + answer);
  }
  return answer;
}

// The service's clock read between two readings of ours; of a few tries, the one with the
// shortest round trip brackets it best.
std::chrono::steady_clock::time_point ServiceConnection::service_clock() {
  return std::chrono::steady_clock::time_point(std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::nanoseconds(wire::decode_number(exchange("GET", "/clock")))));
}

std::chrono::steady_clock::duration ServiceConnection::measure_clock_offset() {
  using std::chrono::steady_clock;
  steady_clock::duration best_round_trip = steady_clock::duration::max();
  steady_clock::duration offset{};
  for (int attempt = 0; attempt < 20; ++attempt) {
    const auto before = steady_clock::now();
    const auto service_now = service_clock();
    const auto after = steady_clock::now();
    if (after - before < best_round_trip) {
      best_round_trip = after - before;
      const auto middle = before + (after - before) / 2;
      offset = middle - service_now;
    }
  }
  return offset;
}

}  // namespace tavrell_downloader::test_portal
