#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tavrell_downloader::testing {

// Why the session's Secret Service cannot be reached, or nothing when a session bus is there.
std::optional<std::string> secret_service_unavailable();

// Whether this process runs inside scripts/throwaway-session (scripts/test, CI), where a
// Secret Service is always started: there a missing one is a fault, not a reason to skip.
bool inside_throwaway_session();

}  // namespace tavrell_downloader::testing

// For the SetUp of a test that needs the Secret Service: fails inside the throwaway session,
// skips with a message saying so when run by hand outside it.
#define TVX_REQUIRE_SECRET_SERVICE()                                                                  \
  if (const auto tvx_missing = ::tavrell_downloader::testing::secret_service_unavailable()) {        \
    if (::tavrell_downloader::testing::inside_throwaway_session()) FAIL() << *tvx_missing;           \
    GTEST_SKIP() << *tvx_missing << "; skipped because this run is outside scripts/test, which "    \
                 << "starts one";                                                                     \
  }                                                                                                   \
  static_assert(true, "a statement follows")
