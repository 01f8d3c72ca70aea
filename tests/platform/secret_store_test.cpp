// One entry of the system's secret store, written, read back and removed for real: the Secret
// Service of the test session on Linux, wine's Credential Manager on Windows.

#include "platform/secret_store.hpp"

#include <gtest/gtest.h>

#include <string>

#ifndef _WIN32
#include "support/secret_service_session.hpp"
#endif

namespace tavrell_downloader::platform {
namespace {

// On Linux the store is the session bus's Secret Service, which a run by hand outside
// scripts/test may lack; wine's Credential Manager is always there.
#ifdef _WIN32
#define REQUIRE_SECRET_STORE() static_assert(true, "a statement follows")
#else
#define REQUIRE_SECRET_STORE() TVX_REQUIRE_SECRET_SERVICE()
#endif

// A service name of the tests' own, so that no login of the program itself is touched.
constexpr const char* test_service = "tvx-invoice-downloader-platform-test";

SecretEntry entry_for(const std::string& user) {
  auto entry = SecretEntry::open(test_service, user);
  if (!entry) ADD_FAILURE() << "cannot address the entry: " << entry.error().cause();
  return std::move(*entry);
}

TEST(SecretEntry, KeepsTheSecretItWasGiven) {
  REQUIRE_SECRET_STORE();
  const struct {
    const char* name;
    std::string secret;
  } cases[] = {
      {"ascii", R"({"identifier":"12345","password":"pa\"ss\\word"})"},
      {"umlauts", "{\"identifier\":\"jürgen@example.de\",\"password\":\"Grüße ß €\"}"},
      {"outside the basic plane", "\xF0\x9F\x94\x91 key"},
      {"empty", ""},
  };
  const SecretEntry entry = entry_for("round-trip");
  for (const auto& [name, secret] : cases) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(entry.write(secret).has_value());
    const auto read = entry.read();
    ASSERT_TRUE(read.has_value()) << read.error().cause();
    EXPECT_EQ(*read, secret);
  }
  EXPECT_TRUE(entry.remove().has_value());
}

TEST(SecretEntry, AMissingEntryIsNotFoundAndRemovingItTwiceSaysSo) {
  REQUIRE_SECRET_STORE();
  const SecretEntry entry = entry_for("missing");
  static_cast<void>(entry.remove());

  const auto read = entry.read();
  ASSERT_FALSE(read.has_value());
  EXPECT_EQ(read.error().kind(), SecretStoreError::Kind::NotFound);

  ASSERT_TRUE(entry.write("first").has_value());
  ASSERT_TRUE(entry.write("second").has_value());
  EXPECT_EQ(entry.read().value_or(""), "second");
  EXPECT_TRUE(entry.remove().has_value());
  const auto again = entry.remove();
  ASSERT_FALSE(again.has_value());
  EXPECT_EQ(again.error().kind(), SecretStoreError::Kind::NotFound);
}

}  // namespace
}  // namespace tavrell_downloader::platform
