// How the login sits in the Credential Manager, read back with the Cred* API itself.
//
// What wine cannot show: that the entry survives a log-off and appears in the Control Panel's
// Credential Manager (wine keeps it in its registry), and how Windows itself treats a secret
// over 2,560 bytes. Our own limit, which refuses it first, is what the size cases check.

#include <windows.h>
#include <wincred.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/secret_store.hpp"

namespace tavrell_downloader::platform {
namespace {

constexpr const char* test_service = "tvx-invoice-downloader-platform-test";

struct CredentialFree {
  void operator()(CREDENTIALW* credential) const { ::CredFree(credential); }
};

std::unique_ptr<CREDENTIALW, CredentialFree> read_raw(const wchar_t* target) {
  CREDENTIALW* found = nullptr;
  if (!::CredReadW(target, CRED_TYPE_GENERIC, 0, &found)) return nullptr;
  return std::unique_ptr<CREDENTIALW, CredentialFree>{found};
}

TEST(CredentialManager, HoldsAGenericCredentialUnderUserDotServiceAsUtf16WithoutTerminator) {
  const auto entry = SecretEntry::open(test_service, "layout");
  ASSERT_TRUE(entry.has_value());
  ASSERT_TRUE(entry->write("Grüße").has_value());

  const auto credential = read_raw(L"layout.tvx-invoice-downloader-platform-test");
  ASSERT_NE(credential, nullptr);
  EXPECT_EQ(credential->Type, static_cast<DWORD>(CRED_TYPE_GENERIC));
  EXPECT_EQ(credential->Persist, static_cast<DWORD>(CRED_PERSIST_LOCAL_MACHINE));
  EXPECT_STREQ(credential->UserName, L"layout");
  EXPECT_NE(credential->Comment, nullptr);
  const std::wstring expected = L"Gr\u00fc\u00dfe";
  ASSERT_EQ(credential->CredentialBlobSize, expected.size() * sizeof(wchar_t));
  EXPECT_EQ(std::memcmp(credential->CredentialBlob, expected.data(), credential->CredentialBlobSize), 0);
  EXPECT_TRUE(entry->remove().has_value());
}

TEST(CredentialManager, TakesUpTo1280CodeUnitsAndRefusesMore) {
  const auto entry = SecretEntry::open(test_service, "size");
  ASSERT_TRUE(entry.has_value());
  const struct {
    const char* name;
    std::string secret;
    bool accepted;
  } cases[] = {
      {"1280 ASCII", std::string(1280, 'a'), true},
      {"1281 ASCII", std::string(1281, 'a'), false},
      // "ü" is one UTF-16 unit but two UTF-8 bytes: the limit counts units.
      {"1280 umlauts", [] { std::string s; for (int i = 0; i < 1280; ++i) s += "\u00fc"; return s; }(), true},
      // A character outside the Basic Multilingual Plane takes two units.
      {"640 keys and one more unit", [] { std::string s = "a"; for (int i = 0; i < 640; ++i) s += "\xF0\x9F\x94\x91"; return s; }(), false},
  };
  for (const auto& [name, secret, accepted] : cases) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(entry->write("before").has_value());
    const auto written = entry->write(secret);
    EXPECT_EQ(written.has_value(), accepted);
    // A refused secret leaves the entry as it was.
    EXPECT_EQ(entry->read().value_or("?"), accepted ? secret : "before");
  }
  EXPECT_TRUE(entry->remove().has_value());
}

TEST(CredentialManager, ASecretThatIsNotUtf16IsInvalidText) {
  std::wstring target = L"odd.tvx-invoice-downloader-platform-test";
  const struct {
    const char* name;
    std::string blob;
  } cases[] = {
      {"odd byte count", std::string("abc", 3)},
      {"unpaired surrogate", std::string("\x00\xD8\x41\x00", 4)},
  };
  for (const auto& [name, blob] : cases) {
    SCOPED_TRACE(name);
    CREDENTIALW credential{};
    credential.Type = CRED_TYPE_GENERIC;
    credential.TargetName = target.data();
    credential.CredentialBlobSize = static_cast<DWORD>(blob.size());
    credential.CredentialBlob = reinterpret_cast<BYTE*>(const_cast<char*>(blob.data()));
    credential.Persist = CRED_PERSIST_LOCAL_MACHINE;
    ASSERT_TRUE(::CredWriteW(&credential, 0));

    const auto read = SecretEntry::open(test_service, "odd")->read();
    ASSERT_FALSE(read.has_value());
    EXPECT_EQ(read.error().kind(), SecretStoreError::Kind::InvalidText);
  }
  ::CredDeleteW(target.c_str(), CRED_TYPE_GENERIC, 0);
}

}  // namespace
}  // namespace tavrell_downloader::platform
