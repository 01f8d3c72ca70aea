#include "web/http/request.hpp"

namespace tavrell_downloader::web::http {

Body form_body(std::span<const FormField> fields) {
  return Body{.content_type = "application/x-www-form-urlencoded",
              .bytes = serialize_form_urlencoded(fields)};
}

}  // namespace tavrell_downloader::web::http
