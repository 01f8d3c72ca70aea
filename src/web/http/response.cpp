#include "web/http/response.hpp"

#include "error/try.hpp"

#include <vector>

namespace tavrell_downloader::web::http {

Response::Response(Session& session, ResponseHead head, url::Url url)
    : session_(&session),
      transfer_(head.transfer),
      status_(head.status),
      headers_(std::move(head.headers)),
      url_(std::move(url)) {}

Response::~Response() { release(); }

Response::Response(Response&& other) noexcept
    : session_(std::exchange(other.session_, nullptr)),
      transfer_(other.transfer_),
      status_(other.status_),
      headers_(std::move(other.headers_)),
      url_(std::move(other.url_)),
      finished_(other.finished_),
      failure_(std::move(other.failure_)) {}

Response& Response::operator=(Response&& other) noexcept {
  if (this != &other) {
    release();
    session_ = std::exchange(other.session_, nullptr);
    transfer_ = other.transfer_;
    status_ = other.status_;
    headers_ = std::move(other.headers_);
    url_ = std::move(other.url_);
    finished_ = other.finished_;
    failure_ = std::move(other.failure_);
  }
  return *this;
}

void Response::release() {
  if (session_ != nullptr && !finished_ && !failure_) session_->abandon(transfer_);
  session_ = nullptr;
}

std::expected<std::optional<std::string>, TransportError> Response::next_chunk() {
  if (failure_) return std::unexpected(*failure_);
  if (finished_) return std::nullopt;
  if (session_ == nullptr) {
    return std::unexpected(TransportError(TransportError::Kind::Network, "response moved away"));
  }
  auto chunk = session_->next_chunk(transfer_);
  if (!chunk) {
    // A failed body stays failed: a later read must not look like a clean end.
    failure_ = chunk.error();
  } else if (!*chunk) {
    finished_ = true;
  }
  return chunk;
}

// The pieces are joined once, at the end: a text grown piece by piece would reallocate, and
// for a moment hold a large body twice, on its way to the limit.
std::expected<std::string, TransportError> Response::read_to_end(std::size_t limit) {
  std::vector<std::string> pieces;
  std::size_t size = 0;
  while (true) {
    TRY_ASSIGN(auto chunk, next_chunk());
    if (!chunk) break;
    if (chunk->size() > limit - size) {
      failure_ = TransportError(TransportError::Kind::TooLarge, "body larger than the limit");
      if (session_ != nullptr) session_->abandon(transfer_);
      return std::unexpected(*failure_);
    }
    size += chunk->size();
    pieces.push_back(std::move(*chunk));
  }
  std::string body;
  body.reserve(size);
  for (const auto& piece : pieces) body += piece;
  return body;
}

}  // namespace tavrell_downloader::web::http
