#include "support/private_keyring.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

namespace tavrell_downloader::testing {
namespace {

using namespace std::chrono_literals;
using tavrell_test::current_environment;
using tavrell_test::run_process;
using tavrell_test::set_variable;

}  // namespace

std::vector<std::string> child_environment(std::optional<std::string_view> bus_address) {
  auto environment = current_environment();
  set_variable(environment, "DBUS_SESSION_BUS_ADDRESS", bus_address);
  set_variable(environment, "DISPLAY", std::nullopt);
  set_variable(environment, "WAYLAND_DISPLAY", std::nullopt);
  return environment;
}

PrivateBus::PrivateBus() {
  const auto config = folder_.path() / "bus.conf";
  std::ofstream(config) << R"(<!DOCTYPE busconfig PUBLIC
 "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=)" << folder_.path().string() << R"(</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";
  daemon_.emplace(std::vector<std::string>{"dbus-daemon", "--nofork", "--print-address",
                                           "--config-file=" + config.string()},
                  current_environment());
  address_ = daemon_->read_line(30s).value_or("");
}

PrivateKeyring::PrivateKeyring() {
  const auto home = bus_.folder() / "home";
  const auto runtime = bus_.folder() / "runtime";
  std::filesystem::create_directories(home);
  std::filesystem::create_directories(runtime);
  std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
  environment_ = child_environment(bus_.address());
  set_variable(environment_, "HOME", home.string());
  set_variable(environment_, "XDG_RUNTIME_DIR", runtime.string());
  for (const auto* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"}) {
    set_variable(environment_, name, std::nullopt);
  }
  daemon_.emplace(std::vector<std::string>{"gnome-keyring-daemon", "--foreground", "--unlock",
                                           "--components=secrets"},
                  environment_, "private-keyring-password");
  wait_for_service();
}

// Straight through the Secret Service's Lock method: gnome-keyring locks without a prompt,
// and secret-tool's own lock command crashes on Debian 12.
bool PrivateKeyring::lock() const {
  const auto outcome = run_process({"gdbus", "call", "--session", "--dest", "org.freedesktop.secrets",
                                    "--object-path", "/org/freedesktop/secrets", "--method",
                                    "org.freedesktop.Secret.Service.Lock",
                                    "[objectpath '/org/freedesktop/secrets/aliases/default']"},
                                   environment_, {}, 30s);
  return outcome.finished && outcome.exit_status == 0 && outcome.output.contains("aliases/default");
}

bool PrivateKeyring::store(std::string_view service, std::string_view user, std::string_view secret) const {
  const auto outcome = run_process({"secret-tool", "store", "--label=test entry", "service", std::string(service),
                                    "username", std::string(user)},
                                   environment_, secret, 30s);
  return outcome.finished && outcome.exit_status == 0;
}

void PrivateKeyring::wait_for_service() {
  const auto end = std::chrono::steady_clock::now() + 30s;
  while (std::chrono::steady_clock::now() < end) {
    const auto answer = run_process(
        {"gdbus", "call", "--session", "--dest", "org.freedesktop.DBus", "--object-path",
         "/org/freedesktop/DBus", "--method", "org.freedesktop.DBus.NameHasOwner",
         "org.freedesktop.secrets"},
        environment_, {}, 10s);
    if (answer.output.starts_with("(true,)")) return;
    std::this_thread::sleep_for(50ms);
  }
  ADD_FAILURE() << "gnome-keyring did not appear on the private bus";
}

}  // namespace tavrell_downloader::testing
