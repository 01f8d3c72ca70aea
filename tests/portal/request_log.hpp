#pragma once

#include <chrono>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavrell_downloader::test_portal {

// One request as the portal received it.
struct RecordedRequest {
  std::size_t sequence = 0;       // 1, 2, … over the portal's life (not reset by clearing)
  std::size_t connection_id = 0;  // 1, 2, … per accepted connection; equal ids share one connection
  std::chrono::steady_clock::time_point arrival;  // when the request head had been read
  std::string method;
  std::string target;  // path and query as sent
  std::string path;    // the decoded path
  // Sorted by name (ASCII case ignored); fields of one name keep the order they were sent in.
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;    // of POST requests (empty otherwise)

  // The first header field of that name (ASCII case ignored).
  std::optional<std::string> header(std::string_view name) const;
  // The value of one parameter of the form-encoded body or of the query (decoded).
  std::optional<std::string> form_value(std::string_view name) const;

  bool operator==(const RecordedRequest&) const = default;
};

// The requests whose decoded path is `path`, in their order.
std::vector<RecordedRequest> only_requests_to(std::vector<RecordedRequest> requests, std::string_view path);

class RequestLog {
 public:
  void record(RecordedRequest request);  // assigns the sequence number
  std::vector<RecordedRequest> snapshot() const;
  void clear();

 private:
  mutable std::mutex mutex_;
  std::vector<RecordedRequest> requests_;
  std::size_t next_sequence_ = 1;
};

}  // namespace tavrell_downloader::test_portal
