#include "support/scoped_environment.hpp"

#include <stdlib.h>

namespace tavrell_downloader::testing {

ScopedEnvironment::~ScopedEnvironment() {
  for (const auto& [name, value] : saved_) {
    if (value) {
      setenv(name.c_str(), value->c_str(), 1);
    } else {
      unsetenv(name.c_str());
    }
  }
}

void ScopedEnvironment::remember(const std::string& name) {
  if (saved_.contains(name)) return;
  const char* current = getenv(name.c_str());
  saved_.emplace(name, current ? std::optional<std::string>{current} : std::nullopt);
}

void ScopedEnvironment::set(const std::string& name, const std::string& value) {
  remember(name);
  setenv(name.c_str(), value.c_str(), 1);
}

void ScopedEnvironment::unset(const std::string& name) {
  remember(name);
  unsetenv(name.c_str());
}

}  // namespace tavrell_downloader::testing
