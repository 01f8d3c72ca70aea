#pragma once

#include "web/http/request.hpp"
#include "web/http/response.hpp"
#include "web/http/session.hpp"
#include "web/http/transport_error.hpp"
#include "web/url/url.hpp"

#include <cstddef>
#include <expected>
#include <functional>
#include <string>

namespace tavrell_downloader::web::http {

struct RedirectPolicy {
  // Whether a redirect to `target` may be followed, when `addresses_visited` addresses (the
  // first one included) have been requested so far.
  std::function<bool(const url::Url& target, std::size_t addresses_visited)> allows;
  // The detail of the error when it may not.
  std::string refusal;
};

// Sends `request` through `session` and follows redirects (301, 302, 303, 307 and 308 with
// one Location) as browsers do, each target resolved against the address that answered and
// put to the policy before anything is sent to it. A 303, and a 301 or 302 answering a
// POST, turn the request into a GET without body; 307 and 308 keep method and body.
// Another 3xx, or one without Location, is returned as the response. The deadline bounds
// every hop and the reading of the final body.
std::expected<Response, TransportError> send_following_redirects(Session& session, Request request,
                                                                 const RedirectPolicy& policy,
                                                                 Clock::time_point deadline);

}  // namespace tavrell_downloader::web::http
