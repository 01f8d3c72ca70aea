#pragma once

#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <string>

namespace tavrell_downloader::test_portal {

// The portal's server-side sessions, keyed by the session cookie's value.
class Sessions {
 public:
  static constexpr const char* cookie_name = "PHPSESSID";

  std::string create();
  bool exists(const std::string& id) const;
  // The signed-in account's index, or nothing for an unknown or anonymous session.
  std::optional<std::size_t> account(const std::string& id) const;
  void sign_in(const std::string& id, std::size_t account);
  void sign_out(const std::string& id);
  void forget(const std::string& id);
  void forget_all();

 private:
  mutable std::mutex mutex_;
  std::map<std::string, std::optional<std::size_t>> sessions_;
  std::mt19937_64 random_{std::random_device{}()};
};

// The value of the session cookie in a Cookie header, or an empty text.
std::string session_cookie(const std::string& cookie_header);

}  // namespace tavrell_downloader::test_portal
