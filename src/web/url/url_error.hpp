#pragma once

#include <string_view>

namespace tavrell_downloader::web::url {

// Why a text is not a URL. Every variant shows the same message, since a user cannot act on
// the difference; the kind is there for the log.
class UrlError {
 public:
  enum class Kind {
    MissingBase,  // a relative reference with no base, or a base that cannot take one
    MissingHost,  // a special URL, or user info, without a host
    InvalidHost,  // a bad domain, IPv4 or IPv6 address, or a forbidden host character
    InvalidPort,  // a port that is not a number or above 65535
  };

  explicit UrlError(Kind kind) : kind_(kind) {}

  Kind kind() const { return kind_; }
  std::string_view message() const { return "invalid URL"; }
  std::string_view kind_name() const;

 private:
  Kind kind_;
};

}  // namespace tavrell_downloader::web::url
