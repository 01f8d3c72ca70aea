#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "portal/request_log.hpp"

namespace tavrell_downloader::testportal {

// The portal's request log, copied to a file while the portal runs so that another process
// (a benchmark, a curious developer) can read what was asked of it: one line per request,
// "<sequence> <connection id> <arrival> <method> <target>", the arrival in nanoseconds of
// the monotonic clock, which all processes of the machine share.
class RequestLogFile {
 public:
  // Throws std::runtime_error when the file cannot be opened for appending.
  explicit RequestLogFile(const std::string& path);

  // Appends the requests not written yet and flushes.
  void append_new(const std::vector<test_portal::RecordedRequest>& requests);

 private:
  struct Close {
    void operator()(std::FILE* file) const { std::fclose(file); }
  };
  std::unique_ptr<std::FILE, Close> file_;
  std::size_t written_up_to_ = 0;  // the highest sequence number written
};

}  // namespace tavrell_downloader::testportal
