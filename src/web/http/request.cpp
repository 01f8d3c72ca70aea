#include "web/http/request.hpp"

namespace tavrell_downloader::web::http {

Body form_body(std::span<const url::FormField> fields) {
  return Body{.content_type = "application/x-www-form-urlencoded",
              .bytes = url::serialize_form_urlencoded(fields)};
}

}  // namespace tavrell_downloader::web::http
