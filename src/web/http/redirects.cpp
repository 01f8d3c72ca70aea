#include "web/http/redirects.hpp"

#include "error/try.hpp"
#include "text/utf8.hpp"

#include <algorithm>
#include <array>
#include <optional>

namespace tavrell_downloader::web::http {
namespace {

bool is_followed_redirect(std::uint16_t status) {
  constexpr std::array followed{301, 302, 303, 307, 308};
  return std::ranges::find(followed, status) != followed.end();
}

// A redirect body is read to the end, so that the connection can carry the next hop; one
// that is larger than any redirect page needs is dropped with its connection instead.
void discard_body(Response& response) {
  constexpr std::size_t limit = 64 * 1024;
  std::size_t read = 0;
  while (read <= limit) {
    auto chunk = response.next_chunk();
    if (!chunk || !*chunk) return;
    read += (*chunk)->size();
  }
}

void adjust_for_redirect(Request& request, std::uint16_t status) {
  const bool to_get = (status == 303 && request.method != Method::Get) ||
                      ((status == 301 || status == 302) && request.method == Method::Post);
  if (to_get) {
    request.method = Method::Get;
    request.body.reset();
  }
}

TransportError refused(const RedirectPolicy& policy) {
  return TransportError(TransportError::Kind::RedirectRefused, policy.refusal);
}

}  // namespace

std::expected<Response, TransportError> send_following_redirects(Session& session, Request request,
                                                                 const RedirectPolicy& policy,
                                                                 Clock::time_point deadline) {
  for (std::size_t visited = 1;; ++visited) {
    TRY_ASSIGN(auto head, session.start(request, deadline));
    Response response(session, std::move(head), request.url);
    if (!is_followed_redirect(response.status())) return response;
    const auto locations = response.headers().all("Location");
    if (locations.empty()) return response;
    if (locations.size() > 1 || !text::is_valid_utf8(locations.front())) {
      return std::unexpected(refused(policy));
    }
    auto target = url::Url::parse(locations.front(), &request.url);
    if (!target || !policy.allows(*target, visited)) return std::unexpected(refused(policy));
    discard_body(response);
    adjust_for_redirect(request, response.status());
    request.url = std::move(*target);
  }
}

}  // namespace tavrell_downloader::web::http
