#pragma once

#include "web/http/header_fields.hpp"
#include "web/url/form_urlencoded.hpp"
#include "web/url/url.hpp"

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tavrell_downloader::web::http {

enum class Method { Get, Post };

struct Body {
  std::string content_type;
  std::string bytes;
};

// One request as the caller means it; redirects may change its address, method and body.
struct Request {
  Method method = Method::Get;
  url::Url url;
  // Sent besides the session's own (User-Agent, cookies, Host, Content-Type of the body).
  std::vector<HeaderField> headers = {};
  std::optional<Body> body = {};
};

// An application/x-www-form-urlencoded body with the fields in the order given.
Body form_body(std::span<const url::FormField> fields);

}  // namespace tavrell_downloader::web::http
