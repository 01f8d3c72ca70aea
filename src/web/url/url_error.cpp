#include "web/url/url_error.hpp"

namespace tavrell_downloader::web::url {

std::string_view UrlError::kind_name() const {
  switch (kind_) {
    case Kind::MissingBase: return "missing_base";
    case Kind::MissingHost: return "missing_host";
    case Kind::InvalidHost: return "invalid_host";
    case Kind::InvalidPort: return "invalid_port";
  }
  return "invalid_url";
}

}  // namespace tavrell_downloader::web::url
