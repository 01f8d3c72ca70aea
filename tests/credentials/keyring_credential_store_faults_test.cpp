// The credential store when the Secret Service cannot serve it: no session bus, a bus
// without the service, a bus that never answers, a locked collection. Each case runs the
// store in a child process (this test program again, running only the child test below),
// because libsecret and GDBus keep their connection for the life of a process.
#include "credentials/keyring_credential_store.hpp"

#include <libsecret/secret.h>
#include <signal.h>
#include <stdlib.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "credentials/logout.hpp"
#include "support/spawned_process.hpp"

namespace tavrell_downloader::credentials {
namespace {

using namespace std::chrono_literals;
using tavrell_test::current_environment;
using tavrell_test::run_process;
using tavrell_test::set_variable;
using tavrell_test::SpawnedProcess;

constexpr auto operations_variable = "TVX_CREDENTIAL_CHILD_OPERATIONS";
constexpr std::string_view result_marker = "result ";
// Far above the store's own deadline, so that only a store that hangs runs into it.
constexpr auto child_deadline = 90s;

std::string kind_name(CredentialReadError::Kind kind) {
  switch (kind) {
    case CredentialReadError::Kind::Unavailable: return "Unavailable";
    case CredentialReadError::Kind::Locked: return "Locked";
    case CredentialReadError::Kind::Corrupt: return "Corrupt";
  }
  return "?";
}

// Locks the default collection, as a screen lock or the user would.
bool lock_default_collection() {
  GError* error = nullptr;
  SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
  if (service == nullptr) {
    g_error_free(error);
    return false;
  }
  SecretCollection* collection = secret_collection_for_alias_sync(
      service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &error);
  bool locked = false;
  if (collection != nullptr) {
    GList* objects = g_list_append(nullptr, collection);
    locked = secret_service_lock_sync(service, objects, nullptr, nullptr, &error) == 1;
    g_list_free(objects);
    g_object_unref(collection);
  }
  if (error != nullptr) g_error_free(error);
  g_object_unref(service);
  return locked;
}

std::string run_operation(const std::string& operation) {
  KeyringCredentialStore store;
  if (operation == "load") {
    const auto loaded = store.load();
    if (!loaded) return kind_name(loaded.error().kind());
    return loaded->has_value() ? "found" : "nothing";
  }
  if (operation == "save") return store.save({"id", "pw"}) ? "ok" : "failed";
  if (operation == "remove") return store.remove() ? "ok" : "failed";
  if (operation == "logout") {
    std::optional<int> session = 1;
    const auto removed = logout(store, session);
    return std::string(removed ? "ok" : "failed") + (session ? ", session kept" : ", no session");
  }
  if (operation == "lock") return lock_default_collection() ? "ok" : "failed";
  return "unknown operation";
}

// The child's side: runs the operations named in the environment and prints one line
// "result operation: outcome" for each.
TEST(KeyringCredentialStoreChild, RunsTheOperationsItIsGiven) {
  const char* operations = std::getenv(operations_variable);
  if (operations == nullptr) GTEST_SKIP() << "runs only in the child processes of this program";
  std::istringstream list(operations);
  for (std::string operation; list >> operation;) {
    std::cout << result_marker << operation << ": " << run_operation(operation) << std::endl;
  }
}

class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tvx-cred-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The environment of a child: this one's, without a display (so that nothing can start
// a bus or show a prompt), with the given session bus address (none: unset).
std::vector<std::string> child_environment(std::optional<std::string_view> bus_address) {
  auto environment = current_environment();
  set_variable(environment, "DBUS_SESSION_BUS_ADDRESS", bus_address);
  set_variable(environment, "DISPLAY", std::nullopt);
  set_variable(environment, "WAYLAND_DISPLAY", std::nullopt);
  return environment;
}

std::vector<std::string> run_in_child(std::vector<std::string> environment,
                                      std::string_view operations) {
  set_variable(environment, operations_variable, operations);
  const std::vector<std::string> command = {
      std::filesystem::read_symlink("/proc/self/exe").string(),
      "--gtest_filter=KeyringCredentialStoreChild.*"};
  const auto outcome = run_process(command, environment, {}, child_deadline);
  EXPECT_TRUE(outcome.finished) << "the child did not finish in time";
  EXPECT_EQ(outcome.exit_status, 0) << outcome.output;
  std::vector<std::string> results;
  std::istringstream lines(outcome.output);
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with(result_marker)) results.push_back(line.substr(result_marker.size()));
  }
  return results;
}

// A session bus of the test's own, with no services to start on demand.
class PrivateBus {
 public:
  PrivateBus() {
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

  const std::string& address() const { return address_; }
  pid_t pid() const { return daemon_->pid(); }
  const std::filesystem::path& folder() const { return folder_.path(); }

 private:
  TempDir folder_;
  std::optional<SpawnedProcess> daemon_;
  std::string address_;
};

// gnome-keyring on a private bus, with a login collection of its own, unlocked.
class PrivateKeyring {
 public:
  PrivateKeyring() {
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

  const std::vector<std::string>& environment() const { return environment_; }

 private:
  void wait_for_service() {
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

  PrivateBus bus_;
  std::vector<std::string> environment_;
  std::optional<SpawnedProcess> daemon_;
};

const std::vector<std::string> unavailable_everywhere = {
    "load: Unavailable", "save: failed", "remove: failed", "logout: failed, no session"};

TEST(KeyringCredentialStoreFaults, NoSessionBusMakesTheStoreUnavailable) {
  const TempDir empty_runtime;
  const auto missing_socket = "unix:path=" + (empty_runtime.path() / "no-bus").string();
  EXPECT_EQ(run_in_child(child_environment(missing_socket), "load save remove logout"),
            unavailable_everywhere);

  // Without an address GDBus looks for $XDG_RUNTIME_DIR/bus and then tries to start a bus
  // for an X display, which is not there.
  auto environment = child_environment(std::nullopt);
  set_variable(environment, "XDG_RUNTIME_DIR", empty_runtime.path().string());
  EXPECT_EQ(run_in_child(environment, "load save remove logout"), unavailable_everywhere);
}

TEST(KeyringCredentialStoreFaults, ABusWithoutSecretServiceMakesTheStoreUnavailable) {
  const PrivateBus bus;
  ASSERT_FALSE(bus.address().empty());
  EXPECT_EQ(run_in_child(child_environment(bus.address()), "load save remove logout"),
            unavailable_everywhere);
}

TEST(KeyringCredentialStoreFaults, ABusThatNeverAnswersMakesTheStoreUnavailableInTime) {
  const PrivateBus bus;
  ASSERT_FALSE(bus.address().empty());
  ASSERT_EQ(kill(bus.pid(), SIGSTOP), 0);
  EXPECT_EQ(run_in_child(child_environment(bus.address()), "load"),
            std::vector<std::string>{"load: Unavailable"});
}

TEST(KeyringCredentialStoreFaults, ALockedCollectionIsReportedAsLocked) {
  const PrivateKeyring keyring;
  EXPECT_EQ(run_in_child(keyring.environment(), "save load lock load save remove"),
            (std::vector<std::string>{"save: ok", "load: found", "lock: ok", "load: Locked",
                                      "save: failed", "remove: failed"}));
}

TEST(KeyringCredentialStoreFaults, ALockedCollectionWithNothingSavedIsReportedAsLocked) {
  const PrivateKeyring keyring;
  EXPECT_EQ(run_in_child(keyring.environment(), "load lock load remove save"),
            (std::vector<std::string>{"load: nothing", "lock: ok", "load: Locked",
                                      "remove: failed", "save: failed"}));
}

}  // namespace
}  // namespace tavrell_downloader::credentials
