#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tavrell_downloader::web::url {

// A URL's origin: scheme, host and effective port for http, https, ws, wss and ftp; opaque
// for everything else (file, data, javascript, mailto, …).
class Origin {
 public:
  static Origin opaque() { return Origin(); }
  static Origin tuple(std::string scheme, std::string host, std::uint16_t port);

  bool is_opaque() const { return opaque_; }
  std::string_view scheme() const { return scheme_; }
  std::string_view host() const { return host_; }
  // The effective port: the scheme's default when the URL names none.
  std::uint16_t port() const { return port_; }

  // "https://host", with ":port" only when it is not the scheme's default; "null" when
  // opaque.
  std::string serialize() const;

  // An opaque origin equals no origin, not even a copy of itself: nothing that came from a
  // data: or javascript: URL ever counts as the same site.
  friend bool operator==(const Origin& a, const Origin& b) {
    return !a.opaque_ && !b.opaque_ && a.scheme_ == b.scheme_ && a.host_ == b.host_ &&
           a.port_ == b.port_;
  }

 private:
  Origin() = default;

  bool opaque_ = true;
  std::string scheme_;
  std::string host_;
  std::uint16_t port_ = 0;
};

}  // namespace tavrell_downloader::web::url
