#include "testportal/request_log_file.hpp"

#include <fmt/format.h>

#include <chrono>
#include <stdexcept>

namespace tavrell_downloader::testportal {

RequestLogFile::RequestLogFile(const std::string& path) : file_(std::fopen(path.c_str(), "a")) {
  if (!file_) throw std::runtime_error("cannot open the request log " + path);
}

void RequestLogFile::append_new(const std::vector<test_portal::RecordedRequest>& requests) {
  bool wrote = false;
  for (const auto& request : requests) {
    if (request.sequence <= written_up_to_) continue;
    const auto arrival = std::chrono::duration_cast<std::chrono::nanoseconds>(request.arrival.time_since_epoch());
    fmt::print(file_.get(), "{} {} {} {} {}\n", request.sequence, request.connection_id, arrival.count(),
               request.method, request.target);
    written_up_to_ = request.sequence;
    wrote = true;
  }
  if (wrote) std::fflush(file_.get());
}

}  // namespace tavrell_downloader::testportal
