// The credential store against a real Secret Service: the session's gnome-keyring that the
// test runner starts, and private buses and keyrings that these tests start themselves for
// the failures (no bus, no service, a service that never answers, a locked collection).
#include "credentials/keyring_credential_store.hpp"

#include <fcntl.h>
#include <libsecret/secret.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "credentials/logout.hpp"
#include "credentials/stored_form.hpp"
#include "support/secret_service_session.hpp"
#include "support/session_entry_lock.hpp"
#include "support/spawned_process.hpp"

namespace tavrell_downloader::credentials {
namespace {

using namespace std::chrono_literals;
using tavrell_test::current_environment;
using tavrell_test::run_process;
using tavrell_test::set_variable;
using tavrell_test::SpawnedProcess;
using ReadKind = CredentialReadError::Kind;

const std::vector<std::string> entry_attributes = {"service", "tvx-invoice-downloader",
                                                   "username", "default"};

std::vector<std::string> secret_tool_command(std::string_view action,
                                             std::vector<std::string> options = {}) {
  std::vector<std::string> command = {"secret-tool", std::string(action)};
  command.insert(command.end(), options.begin(), options.end());
  command.insert(command.end(), entry_attributes.begin(), entry_attributes.end());
  return command;
}

std::string secret_tool(std::string_view action, std::vector<std::string> options = {},
                        std::string_view input = {}) {
  const auto outcome = run_process(secret_tool_command(action, std::move(options)),
                                   current_environment(), input, 30s);
  EXPECT_TRUE(outcome.finished) << "secret-tool " << action << " did not finish";
  return outcome.output;
}

// Stores a secret the way another program (or a user with secret-tool) would.
void store_directly(std::string_view secret, std::string_view note = "first") {
  secret_tool("store", {"--label=written by the test", "note", std::string(note)}, secret);
}

std::size_t count_entries() {
  std::istringstream listing(secret_tool("search", {"--all"}));
  std::size_t entries = 0;
  for (std::string line; std::getline(listing, line);) {
    if (line.starts_with("[/")) ++entries;
  }
  return entries;
}

void expect_loads(CredentialStore& store, const std::optional<Credentials>& expected) {
  const auto loaded = store.load();
  ASSERT_TRUE(loaded.has_value()) << loaded.error().message();
  EXPECT_EQ(*loaded, expected);
}

void expect_load_error(CredentialStore& store, ReadKind expected) {
  const auto loaded = store.load();
  ASSERT_FALSE(loaded.has_value());
  EXPECT_EQ(loaded.error().message(), CredentialReadError(expected).message());
}

class KeyringCredentialStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TVX_REQUIRE_SECRET_SERVICE();
    lock_.emplace();
    secret_tool("clear");
  }
  void TearDown() override {
    if (lock_) secret_tool("clear");
  }

  std::optional<testing::SessionEntryLock> lock_;
  KeyringCredentialStore store;
};

TEST_F(KeyringCredentialStoreTest, SavesCompactJsonThatLoadsBack) {
  const Credentials records[] = {
      {"12345", "secret"},
      {"kunde@example.de", R"(Pä"ss\wörd 😀 €)"},
      {"", ""},
      {"ünïcödé", "tab\tnew line\ncontrol\x01"},
  };
  for (const auto& record : records) {
    SCOPED_TRACE(record.identifier);
    ASSERT_TRUE(store.save(record).has_value());
    EXPECT_EQ(secret_tool("lookup"), *write_stored_form(record));
    expect_loads(store, record);
  }
  EXPECT_EQ(count_entries(), 1u);
}

TEST_F(KeyringCredentialStoreTest, TheLookupShowsTheRecordAsItIsStored) {
  ASSERT_TRUE(store.save({"kunde@example.de", R"(a"b\c)"}).has_value());
  EXPECT_EQ(secret_tool("lookup"), R"({"identifier":"kunde@example.de","password":"a\"b\\c"})");
}

TEST_F(KeyringCredentialStoreTest, NothingSavedIsNoError) {
  expect_loads(store, std::nullopt);
  EXPECT_TRUE(store.remove().has_value());
  std::optional<int> session = 1;
  EXPECT_TRUE(logout(store, session).has_value());
  EXPECT_FALSE(session.has_value());
}

TEST_F(KeyringCredentialStoreTest, RemoveForgetsTheLogin) {
  ASSERT_TRUE(store.save({"id", "pw"}).has_value());
  EXPECT_TRUE(store.remove().has_value());
  expect_loads(store, std::nullopt);
  EXPECT_EQ(count_entries(), 0u);
}

TEST_F(KeyringCredentialStoreTest, LogoutRemovesTheLoginAndDropsTheSession) {
  ASSERT_TRUE(store.save({"id", "pw"}).has_value());
  auto session = std::make_unique<int>(1);
  EXPECT_TRUE(logout(store, session).has_value());
  EXPECT_EQ(session, nullptr);
  KeyringCredentialStore fresh;
  expect_loads(fresh, std::nullopt);
}

TEST_F(KeyringCredentialStoreTest, ASecondStoreSeesWhatTheFirstSaved) {
  ASSERT_TRUE(store.save({"id", "first"}).has_value());
  KeyringCredentialStore other;
  ASSERT_TRUE(other.save({"id", "second"}).has_value());
  expect_loads(store, Credentials{"id", "second"});
  EXPECT_EQ(count_entries(), 1u);
}

TEST_F(KeyringCredentialStoreTest, ALoginTooLongToStoreIsNotSavedAndKeepsThePreviousOne) {
  ASSERT_TRUE(store.save({"id", "kept"}).has_value());
  const std::string password(max_stored_form_utf16_units, 'x');
  EXPECT_EQ(store.save({"id", password}), std::unexpected(CredentialWriteError{}));
  expect_loads(store, Credentials{"id", "kept"});
}

TEST_F(KeyringCredentialStoreTest, SecretsWrittenByOthersLoadOnlyWhenTheyAreARecord) {
  struct Case {
    std::string secret;
    std::optional<Credentials> expected;  // std::nullopt: Corrupt
  };
  const Case cases[] = {
      {R"({"password":"pw","identifier":"id","by":"hand"})", Credentials{"id", "pw"}},
      {R"({"identifier":"id"})", std::nullopt},
      {R"({"identifier":1,"password":"pw"})", std::nullopt},
      {R"({"identifier":"id","identifier":"id","password":"pw"})", std::nullopt},
      {"not json", std::nullopt},
      {"", std::nullopt},
      {"{\"identifier\":\"id\",\"password\":\"\xff\xfe\"}", std::nullopt},
      {"\xc3\x28", std::nullopt},
      {R"({"identifier":"id","password":")" + std::string(1300, 'x') + "\"}", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.secret.substr(0, 60));
    store_directly(c.secret);
    if (c.expected) {
      expect_loads(store, c.expected);
    } else {
      expect_load_error(store, ReadKind::Corrupt);
    }
    secret_tool("clear");
  }
}

TEST_F(KeyringCredentialStoreTest, SeveralEntriesAreCorruptUntilASaveLeavesOne) {
  store_directly(R"({"identifier":"a","password":"1"})", "first");
  store_directly(R"({"identifier":"b","password":"2"})", "second");
  ASSERT_EQ(count_entries(), 2u);
  expect_load_error(store, ReadKind::Corrupt);

  ASSERT_TRUE(store.save({"c", "3"}).has_value());
  EXPECT_EQ(count_entries(), 1u);
  expect_loads(store, Credentials{"c", "3"});
}

TEST_F(KeyringCredentialStoreTest, RemoveClearsEverySeveralEntries) {
  store_directly("one", "first");
  store_directly("two", "second");
  EXPECT_TRUE(store.remove().has_value());
  EXPECT_EQ(count_entries(), 0u);
}

}  // namespace
}  // namespace tavrell_downloader::credentials
