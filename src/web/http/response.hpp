#pragma once

#include "web/http/header_fields.hpp"
#include "web/http/session.hpp"
#include "web/http/transport_error.hpp"
#include "web/url/url.hpp"

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>

namespace tavrell_downloader::web::http {

// A response whose head has arrived and whose body is still on the connection. The body is
// pulled piece by piece, so that a large one never has to be held whole. A response must
// not outlive its session; dropping it before the body is read closes the connection.
class Response {
 public:
  Response(Session& session, ResponseHead head, url::Url url);
  ~Response();
  Response(Response&& other) noexcept;
  Response& operator=(Response&& other) noexcept;
  Response(const Response&) = delete;
  Response& operator=(const Response&) = delete;

  std::uint16_t status() const { return status_; }
  // The address this response came from: the last one requested.
  const url::Url& url() const { return url_; }
  const HeaderFields& headers() const { return headers_; }

  // The next piece of the body, or nothing once it is complete.
  std::expected<std::optional<std::string>, TransportError> next_chunk();

  // The whole body, for callers that need it whole (an HTML page); TooLarge, with the
  // transfer stopped, once it passes `limit` bytes.
  std::expected<std::string, TransportError> read_to_end(std::size_t limit);

 private:
  void release();

  Session* session_;
  TransferId transfer_;
  std::uint16_t status_;
  HeaderFields headers_;
  url::Url url_;
  bool finished_ = false;
  std::optional<TransportError> failure_;
};

}  // namespace tavrell_downloader::web::http
