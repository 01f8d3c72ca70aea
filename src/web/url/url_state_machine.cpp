#include "web/url/url_state_machine.hpp"

#include <utility>

#include "error/try.hpp"
#include "web/ascii.hpp"

namespace tavrell_downloader::web::url {

std::expected<UrlRecord, UrlError> UrlStateMachine::run() {
  // The end of input reaches the states as eof. A state that steps back at eof hands it on
  // to the next state, so the loop ends once a state has taken eof without stepping back.
  for (;;) {
    TRY(step(current()));
    if (pointer_ >= static_cast<std::ptrdiff_t>(input_.size())) break;
    ++pointer_;
  }
  return std::move(url_);
}

UrlStateMachine::Step UrlStateMachine::step(int c) {
  switch (state_) {
    case State::SchemeStart: return scheme_start(c);
    case State::Scheme: return scheme(c);
    case State::NoScheme: return no_scheme(c);
    case State::SpecialRelativeOrAuthority: return special_relative_or_authority(c);
    case State::PathOrAuthority: return path_or_authority(c);
    case State::Relative: return relative(c);
    case State::RelativeSlash: return relative_slash(c);
    case State::SpecialAuthoritySlashes: return special_authority_slashes(c);
    case State::SpecialAuthorityIgnoreSlashes: return special_authority_ignore_slashes(c);
    case State::Authority: return authority(c);
    case State::Host: return host(c);
    case State::Port: return port(c);
    case State::File: return file(c);
    case State::FileSlash: return file_slash(c);
    case State::FileHost: return file_host(c);
    case State::PathStart: return path_start(c);
    case State::Path: return path(c);
    case State::OpaquePath: return opaque_path(c);
    case State::Query: return query(c);
    case State::Fragment: return fragment(c);
  }
  return {};
}

int UrlStateMachine::current() const {
  if (pointer_ < 0 || pointer_ >= static_cast<std::ptrdiff_t>(input_.size())) return eof;
  return static_cast<unsigned char>(input_[static_cast<std::size_t>(pointer_)]);
}

std::string_view UrlStateMachine::from_pointer() const {
  if (pointer_ < 0) return input_;
  const auto position = static_cast<std::size_t>(pointer_);
  return position < input_.size() ? input_.substr(position) : std::string_view{};
}

bool UrlStateMachine::remaining_starts_with(char c) const {
  const std::string_view rest = from_pointer();
  return rest.size() >= 2 && rest[1] == c;
}

UrlStateMachine::Step UrlStateMachine::scheme_start(int c) {
  if (c != eof && is_ascii_alpha(static_cast<char>(c))) {
    buffer_ += ascii_lower(static_cast<char>(c));
    state_ = State::Scheme;
  } else {
    state_ = State::NoScheme;
    go_back();
  }
  return {};
}

UrlStateMachine::Step UrlStateMachine::scheme(int c) {
  const char ch = static_cast<char>(c);
  if (c != eof && (is_ascii_alphanumeric(ch) || ch == '+' || ch == '-' || ch == '.')) {
    buffer_ += ascii_lower(ch);
  } else if (c == ':') {
    finish_scheme();
  } else {
    // Not a scheme after all: read the whole input again as a relative reference.
    buffer_.clear();
    state_ = State::NoScheme;
    pointer_ = -1;
  }
  return {};
}

void UrlStateMachine::finish_scheme() {
  url_.set_scheme(std::exchange(buffer_, {}));
  if (url_.scheme == "file") {
    state_ = State::File;
  } else if (url_.special && base_ != nullptr && base_->scheme == url_.scheme) {
    state_ = State::SpecialRelativeOrAuthority;
  } else if (url_.special) {
    state_ = State::SpecialAuthoritySlashes;
  } else if (remaining_starts_with('/')) {
    state_ = State::PathOrAuthority;
    ++pointer_;
  } else {
    url_.has_opaque_path = true;
    state_ = State::OpaquePath;
  }
}

UrlStateMachine::Step UrlStateMachine::no_scheme(int c) {
  if (base_ == nullptr || (base_->has_opaque_path && c != '#')) {
    return std::unexpected(UrlError(UrlError::Kind::MissingBase));
  }
  if (base_->has_opaque_path) {
    url_.set_scheme(base_->scheme);
    url_.path = base_->path;
    url_.has_opaque_path = true;
    url_.query = base_->query;
    start_fragment();
    return {};
  }
  state_ = base_->scheme == "file" ? State::File : State::Relative;
  go_back();
  return {};
}

UrlStateMachine::Step UrlStateMachine::special_relative_or_authority(int c) {
  if (c == '/' && remaining_starts_with('/')) {
    state_ = State::SpecialAuthorityIgnoreSlashes;
    ++pointer_;
  } else {
    state_ = State::Relative;
    go_back();
  }
  return {};
}

UrlStateMachine::Step UrlStateMachine::path_or_authority(int c) {
  if (c == '/') {
    state_ = State::Authority;
  } else {
    state_ = State::Path;
    go_back();
  }
  return {};
}

UrlStateMachine::Step UrlStateMachine::relative(int c) {
  url_.set_scheme(base_->scheme);
  if (is_slash(c)) {
    state_ = State::RelativeSlash;
    return {};
  }
  copy_authority_from_base();
  resolve_against_base_path(c, false);
  return {};
}

// A reference without a leading slash keeps the base's path and query until it names its
// own; a path of its own replaces the base's last segment, or (`replaces_whole_path`) all.
void UrlStateMachine::resolve_against_base_path(int c, bool replaces_whole_path) {
  url_.path = base_->path;
  url_.query = base_->query;
  if (c == '?') {
    start_query();
  } else if (c == '#') {
    start_fragment();
  } else if (c != eof) {
    url_.query.reset();
    if (replaces_whole_path) {
      url_.path.clear();
    } else {
      url_.shorten_path();
    }
    state_ = State::Path;
    go_back();
  }
}

UrlStateMachine::Step UrlStateMachine::relative_slash(int c) {
  if (url_.special && (c == '/' || c == '\\')) {
    state_ = State::SpecialAuthorityIgnoreSlashes;
  } else if (c == '/') {
    state_ = State::Authority;
  } else {
    copy_authority_from_base();
    state_ = State::Path;
    go_back();
  }
  return {};
}

void UrlStateMachine::copy_authority_from_base() {
  url_.username = base_->username;
  url_.password = base_->password;
  url_.host = base_->host;
  url_.port = base_->port;
}

UrlStateMachine::Step UrlStateMachine::special_authority_slashes(int c) {
  state_ = State::SpecialAuthorityIgnoreSlashes;
  if (c == '/' && remaining_starts_with('/')) {
    ++pointer_;
  } else {
    go_back();
  }
  return {};
}

UrlStateMachine::Step UrlStateMachine::special_authority_ignore_slashes(int c) {
  // Any run of slashes and backslashes after "http:" leads to the host: "http:\\\\x" is x.
  if (c != '/' && c != '\\') {
    state_ = State::Authority;
    go_back();
  }
  return {};
}

}  // namespace tavrell_downloader::web::url
