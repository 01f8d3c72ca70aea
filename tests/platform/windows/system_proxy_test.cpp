// The proxy a user sets in Windows' proxy dialog, as the program reads it back. The dialog
// keeps it in the current user's registry as one binary value; the test writes that value
// (restoring what was there) the way the dialog does.

#include "platform/system_proxy.hpp"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tavrell_downloader::platform {
namespace {

constexpr const wchar_t* connections_key =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\Connections";
constexpr const wchar_t* settings_value = L"DefaultConnectionSettings";

constexpr std::uint32_t direct = 0x1;
constexpr std::uint32_t use_proxy = 0x2;

void append_number(std::vector<BYTE>& blob, std::uint32_t number) {
  for (int shift = 0; shift < 32; shift += 8) blob.push_back(static_cast<BYTE>(number >> shift));
}

void append_text(std::vector<BYTE>& blob, const std::string& text) {
  append_number(blob, static_cast<std::uint32_t>(text.size()));
  blob.insert(blob.end(), text.begin(), text.end());
}

// The dialog's layout: version, change counter, flags, then the server list, the bypass
// list and the configuration script's address, each with its length in front.
std::vector<BYTE> connection_settings(std::uint32_t flags, const std::string& servers, const std::string& bypass) {
  std::vector<BYTE> blob;
  append_number(blob, 0x46);
  append_number(blob, 1);
  append_number(blob, flags);
  append_text(blob, servers);
  append_text(blob, bypass);
  append_text(blob, "");
  blob.resize(blob.size() + 32, 0);
  return blob;
}

// The user's own setting, put back when the test ends.
class SavedConnectionSettings {
 public:
  SavedConnectionSettings() {
    if (::RegCreateKeyExW(HKEY_CURRENT_USER, connections_key, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &key_,
                          nullptr) != ERROR_SUCCESS) {
      key_ = nullptr;
      return;
    }
    DWORD size = 0;
    if (::RegQueryValueExW(key_, settings_value, nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS) {
      saved_.emplace(size);
      if (::RegQueryValueExW(key_, settings_value, nullptr, nullptr, saved_->data(), &size) != ERROR_SUCCESS) {
        saved_.reset();
      }
    }
  }
  SavedConnectionSettings(const SavedConnectionSettings&) = delete;
  SavedConnectionSettings& operator=(const SavedConnectionSettings&) = delete;
  ~SavedConnectionSettings() {
    if (key_ == nullptr) return;
    if (saved_) {
      ::RegSetValueExW(key_, settings_value, 0, REG_BINARY, saved_->data(), static_cast<DWORD>(saved_->size()));
    } else {
      ::RegDeleteValueW(key_, settings_value);
    }
    ::RegCloseKey(key_);
  }

  bool opened() const { return key_ != nullptr; }

  bool write(const std::vector<BYTE>& blob) const {
    return ::RegSetValueExW(key_, settings_value, 0, REG_BINARY, blob.data(), static_cast<DWORD>(blob.size())) ==
           ERROR_SUCCESS;
  }

 private:
  HKEY key_ = nullptr;
  std::optional<std::vector<BYTE>> saved_;
};

TEST(SystemProxy, ReadsTheServersAndBypassListTheUserSet) {
  SavedConnectionSettings settings;
  ASSERT_TRUE(settings.opened());
  ASSERT_TRUE(settings.write(
      connection_settings(direct | use_proxy, "http=proxy.example:8080;https=proxy.example:8443", "<local>;*.corp")));
  const auto read = system_proxy_settings();
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->servers, "http=proxy.example:8080;https=proxy.example:8443");
  EXPECT_EQ(read->bypass, "<local>;*.corp");
}

TEST(SystemProxy, IsNothingWhenTheUserConnectsDirectly) {
  SavedConnectionSettings settings;
  ASSERT_TRUE(settings.opened());
  ASSERT_TRUE(settings.write(connection_settings(direct, "proxy.example:8080", "")));
  EXPECT_EQ(system_proxy_settings(), std::nullopt);
}

}  // namespace
}  // namespace tavrell_downloader::platform
