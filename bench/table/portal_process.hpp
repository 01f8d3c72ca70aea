#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "support/spawned_process.hpp"

namespace tavrell_downloader::bench {

// One line of the portal's request log.
struct LoggedRequest {
  std::size_t sequence = 0;
  std::size_t connection_id = 0;
  std::chrono::steady_clock::time_point arrival;  // the monotonic clock, shared with the portal
  std::string method;
  std::string target;
};

// The standalone test portal (tvx-testportal) in a process of its own, so that what is
// measured on this side of the wire is the client alone. Killed when this object ends.
class PortalProcess {
 public:
  // Starts `program` with `arguments` plus a request log in `folder`; throws
  // std::runtime_error when it does not come up.
  PortalProcess(const std::string& program, std::vector<std::string> arguments, const std::filesystem::path& folder);

  const std::string& base_url() const { return base_url_; }
  const std::string& ca_file() const { return ca_file_; }

  // Every request so far, once the portal's copy of its log has caught up.
  std::vector<LoggedRequest> requests() const;

 private:
  std::filesystem::path log_file_;
  tavrell_test::SpawnedProcess process_;
  std::string base_url_;
  std::string ca_file_;
};

}  // namespace tavrell_downloader::bench
