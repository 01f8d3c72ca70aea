#pragma once

#include <map>
#include <optional>
#include <string>

namespace tavrell_downloader::testing {

// Sets or unsets environment variables of the test process and puts back what was there
// before when it goes away. Tests that use it must not run concurrently with each other.
class ScopedEnvironment {
 public:
  ScopedEnvironment() = default;
  ~ScopedEnvironment();
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

  void set(const std::string& name, const std::string& value);
  void unset(const std::string& name);

 private:
  void remember(const std::string& name);

  std::map<std::string, std::optional<std::string>> saved_;
};

}  // namespace tavrell_downloader::testing
