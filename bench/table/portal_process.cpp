#include "table/portal_process.hpp"

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace tavrell_downloader::bench {
namespace {

using namespace std::chrono_literals;

std::vector<std::string> portal_command(const std::string& program, std::vector<std::string> arguments,
                                        const std::filesystem::path& log_file) {
  arguments.insert(arguments.begin(), program);
  arguments.insert(arguments.end(), {"--port", "0", "--request-log", log_file.string()});
  return arguments;
}

// The value of a "name: value" line of the portal's start banner, or nothing.
std::string field_value(const std::string& line, std::string_view name) {
  if (!line.starts_with(name) || line.size() <= name.size() || line[name.size()] != ':') return {};
  const auto value = line.find_first_not_of(' ', name.size() + 1);
  return value == std::string::npos ? std::string() : line.substr(value);
}

}  // namespace

PortalProcess::PortalProcess(const std::string& program, std::vector<std::string> arguments,
                             const std::filesystem::path& folder)
    : log_file_(folder / "requests.log"),
      process_(portal_command(program, std::move(arguments), log_file_), tavrell_test::current_environment()) {
  while (auto line = process_.read_line(30s)) {
    if (auto url = field_value(*line, "base URL"); !url.empty()) base_url_ = url;
    if (auto ca = field_value(*line, "CA file"); !ca.empty()) ca_file_ = ca;
    if (line->starts_with("Stop with")) break;
  }
  if (base_url_.empty()) throw std::runtime_error("the test portal did not start: " + program);
}

std::vector<LoggedRequest> PortalProcess::requests() const {
  // The portal copies its log every 20 ms; five rounds of that is enough for the last
  // request of a finished run to be in the file.
  std::this_thread::sleep_for(100ms);
  std::ifstream file(log_file_);
  std::vector<LoggedRequest> requests;
  std::string line;
  while (std::getline(file, line)) {
    std::istringstream fields(line);
    LoggedRequest request;
    std::int64_t arrival = 0;
    fields >> request.sequence >> request.connection_id >> arrival >> request.method >> request.target;
    if (!fields) throw std::runtime_error("unreadable request log line: " + line);
    request.arrival = std::chrono::steady_clock::time_point(std::chrono::nanoseconds(arrival));
    requests.push_back(std::move(request));
  }
  return requests;
}

}  // namespace tavrell_downloader::bench
