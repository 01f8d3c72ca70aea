#pragma once

// A minimal browser for the portal's own tests: one keep-alive connection (cpp-httplib's
// client), the session cookie carried by hand, no redirects followed.
#include <httplib.h>

#include <string>

#include "portal/test_portal.hpp"

namespace tavrell_downloader::test_portal::testing {

// The client takes scheme, host and port only: no trailing slash.
inline std::string origin_of(const std::string& base_url) { return base_url.substr(0, base_url.size() - 1); }

class PortalClient {
 public:
  explicit PortalClient(const TestPortal& portal) : client_(origin_of(portal.base_url())) {
    if (portal.https()) {
      client_.set_ca_cert_path(TestPortal::ca_file().c_str());
      client_.enable_server_certificate_verification(true);
    }
    client_.set_keep_alive(true);
    client_.set_read_timeout(30);
  }

  httplib::Result get(const std::string& target) { return remember(client_.Get(target.c_str(), cookie())); }

  httplib::Result post(const std::string& target, const httplib::Params& form) {
    return remember(client_.Post(target.c_str(), cookie(), form));
  }

  // The three steps of signing in; the answer to the form.
  httplib::Result sign_in(const std::string& identifier, const std::string& password) {
    get("/");
    return post("/", {{"kundennr", identifier},
                      {"kundenpasswort", password},
                      {"DoLogin", "1"},
                      {"CurrentUrl", "/"},
                      {"kundenholensubmit", ""}});
  }

  httplib::Client& raw() { return client_; }
  const std::string& session() const { return session_; }

 private:
  httplib::Headers cookie() const {
    return session_.empty() ? httplib::Headers{} : httplib::Headers{{"Cookie", "PHPSESSID=" + session_}};
  }

  httplib::Result remember(httplib::Result result) {
    if (result) {
      const std::string set_cookie = result->get_header_value("Set-Cookie");
      const std::string prefix = "PHPSESSID=";
      if (set_cookie.starts_with(prefix)) {
        session_ = set_cookie.substr(prefix.size(), set_cookie.find(';') - prefix.size());
      }
    }
    return result;
  }

  httplib::Client client_;
  std::string session_;
};

inline constexpr const char* signed_in_marker = "Sie sind angemeldet";

}  // namespace tavrell_downloader::test_portal::testing
