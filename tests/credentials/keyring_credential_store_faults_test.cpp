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
#include <iostream>
#include <sstream>

#include "credentials/logout.hpp"
#include "support/private_keyring.hpp"
#include "support/spawned_process.hpp"
#include "support/temp_dir.hpp"

namespace tavrell_downloader::credentials {
namespace {

using namespace std::chrono_literals;
using tavrell_test::current_environment;
using tavrell_test::run_process;
using tavrell_test::set_variable;
using testing::child_environment;
using testing::PrivateBus;
using testing::PrivateKeyring;
using TempDir = testing::TempDir;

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
