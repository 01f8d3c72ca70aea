#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/spawned_process.hpp"
#include "support/temp_dir.hpp"

namespace tavrell_downloader::testing {

// The environment of a child: this one's, without a display (so that nothing can start
// a bus or show a prompt), with the given session bus address (none: unset).
std::vector<std::string> child_environment(std::optional<std::string_view> bus_address);

// A session bus of the test's own, with no services to start on demand.
class PrivateBus {
 public:
  PrivateBus();

  const std::string& address() const { return address_; }
  pid_t pid() const { return daemon_->pid(); }
  const std::filesystem::path& folder() const { return folder_.path(); }

 private:
  TempDir folder_;
  std::optional<tavrell_test::SpawnedProcess> daemon_;
  std::string address_;
};

// gnome-keyring on a private bus, with a login collection of its own, unlocked: a Secret
// Service a test may lock without disturbing the session's own, which other tests use at
// the same time. Gone with the object.
class PrivateKeyring {
 public:
  PrivateKeyring();

  // The environment of a child that uses this keyring.
  const std::vector<std::string>& environment() const { return environment_; }
  const std::string& bus_address() const { return bus_.address(); }

  // Locks the default collection, as a screen lock would; false when it could not.
  bool lock() const;
  // Stores `secret` under the two attributes with secret-tool; false when it could not.
  bool store(std::string_view service, std::string_view user, std::string_view secret) const;

 private:
  void wait_for_service();

  PrivateBus bus_;
  std::vector<std::string> environment_;
  std::optional<tavrell_test::SpawnedProcess> daemon_;
};

}  // namespace tavrell_downloader::testing
