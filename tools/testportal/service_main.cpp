// tvx-testportal-service: test portals on demand for test programs that cannot run one in
// their own process (the Windows tests under wine). ctest starts it before those tests and
// stops it after them; its address goes to a file that the tests read.
#include <fcntl.h>
#include <unistd.h>

#include <fmt/format.h>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

#include <httplib.h>

#include "testportal/portal_service.hpp"

namespace {

using tavrell_downloader::testportal::PortalService;
using namespace std::chrono_literals;

constexpr const char* usage =
    "Usage: tvx-testportal-service run|start|stop ADDRESS-FILE\n"
    "  run    serves in the foreground, with its address written to ADDRESS-FILE\n"
    "  start  the same in the background; returns once the address is written, at once when\n"
    "         a service already answers at the address in ADDRESS-FILE\n"
    "  stop   stops the service whose address is in ADDRESS-FILE, if any\n"
    "The service stops by itself after 30 minutes without a request.\n";

constexpr auto idle_limit = std::chrono::seconds(30min);

// Written whole under a temporary name and renamed, so a reader never sees half an address.
void write_address(const std::filesystem::path& file, const std::string& address) {
  const std::filesystem::path temporary = file.string() + ".tmp";
  {
    std::ofstream out(temporary, std::ios::trunc);
    out << address << '\n';
    if (!out.flush()) throw std::runtime_error("cannot write " + temporary.string());
  }
  std::filesystem::rename(temporary, file);
}

// The child serves; the parent returns once the address is written. The listening socket is
// open before the fork, so connections made right after the parent returns wait for the child.
int start_in_background(PortalService& service, const std::filesystem::path& file) {
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child > 0) {
    write_address(file, service.address());
    return 0;
  }
  ::setsid();
  const int null = ::open("/dev/null", O_RDWR);
  if (null >= 0) {
    ::dup2(null, 0);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::close(null);
  }
  service.serve(idle_limit);
  return 0;
}

std::optional<std::string> recorded_address(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::string address;
  if (!std::getline(in, address) || address.empty()) return std::nullopt;
  return address;
}

// ctest may run the start and the stop more than once (--repeat), so a second start keeps the
// service that answers, and a stop without a service is no error.
bool service_answers(const std::filesystem::path& file) {
  const auto address = recorded_address(file);
  if (!address) return false;
  httplib::Client client(*address);
  client.set_connection_timeout(2);
  const auto result = client.Get("/clock");
  return result && result->status == 200;
}

int stop(const std::filesystem::path& file) {
  const auto address = recorded_address(file);
  if (!address) {
    fmt::print("tvx-testportal-service: no service recorded in {}\n", file.string());
    return 0;
  }
  httplib::Client client(*address);
  const auto result = client.Post("/stop");
  std::filesystem::remove(file);
  if (!result) {
    fmt::print("tvx-testportal-service: no service at {} (already stopped)\n", *address);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    fmt::print(stderr, "{}", usage);
    return 2;
  }
  const std::string_view command = argv[1];
  const std::filesystem::path file = argv[2];
  try {
    if (command == "stop") return stop(file);
    if (command != "run" && command != "start") {
      fmt::print(stderr, "{}", usage);
      return 2;
    }
    if (command == "start" && service_answers(file)) return 0;
    PortalService service;
    if (command == "start") return start_in_background(service, file);
    write_address(file, service.address());
    service.serve(idle_limit);
    return 0;
  } catch (const std::exception& error) {
    fmt::print(stderr, "tvx-testportal-service: {}\n", error.what());
    return 1;
  }
}
