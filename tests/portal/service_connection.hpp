#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

// The connection of a test program to the portal service: one keep-alive HTTP connection
// on loopback, and the difference between the service's steady clock and ours.
namespace tavrell_downloader::test_portal {

class ServiceConnection {
 public:
  // The service whose address is in the file TVX_PORTAL_SERVICE_FILE names, connected on first
  // use; throws std::runtime_error when there is none.
  static ServiceConnection& shared();

  explicit ServiceConnection(std::string address);  // "http://127.0.0.1:PORT"
  ~ServiceConnection();
  ServiceConnection(const ServiceConnection&) = delete;
  ServiceConnection& operator=(const ServiceConnection&) = delete;

  // The answer's body; throws std::runtime_error, with the service's own explanation, for
  // anything but a 2xx answer.
  std::string exchange(std::string_view method, std::string_view path, std::string_view body = {});

  // The service's steady clock, read by the service during the call.
  std::chrono::steady_clock::time_point service_clock();
  // A time of the service's steady clock on ours.
  std::chrono::steady_clock::time_point local_time(std::chrono::steady_clock::time_point service_time) const {
    return service_time + clock_offset_;
  }

 private:
  struct Handle;

  std::chrono::steady_clock::duration measure_clock_offset();

  std::string address_;
  std::mutex mutex_;
  std::unique_ptr<Handle> handle_;
  std::chrono::steady_clock::duration clock_offset_{};
};

}  // namespace tavrell_downloader::test_portal
