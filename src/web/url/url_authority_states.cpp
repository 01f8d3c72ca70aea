#include <cstdint>
#include <utility>

#include "error/try.hpp"
#include "web/ascii.hpp"
#include "web/url/host.hpp"
#include "web/url/percent_encoding.hpp"
#include "web/url/scheme.hpp"
#include "web/url/url_state_machine.hpp"

namespace tavrell_downloader::web::url {

UrlStateMachine::Step UrlStateMachine::authority(int c) {
  if (c == '@') {
    take_userinfo();
    return {};
  }
  if (ends_authority(c)) {
    if (at_sign_seen_ && buffer_.empty())
      return std::unexpected(UrlError(UrlError::Kind::MissingHost));
    // Everything since the last "@" is the host and port; read it again in the host state.
    pointer_ -= static_cast<std::ptrdiff_t>(buffer_.size()) + 1;
    buffer_.clear();
    state_ = State::Host;
    return {};
  }
  buffer_ += static_cast<char>(c);
  return {};
}

// Called at each "@": what came before it is user info. Only the last "@" ends the user
// info, so an earlier one becomes "%40" inside it.
void UrlStateMachine::take_userinfo() {
  if (at_sign_seen_) buffer_.insert(0, "%40");
  at_sign_seen_ = true;
  for (char byte : buffer_) {
    if (byte == ':' && !password_token_seen_) {
      password_token_seen_ = true;
      continue;
    }
    std::string& target = password_token_seen_ ? url_.password : url_.username;
    append_percent_encoded_byte(target, static_cast<unsigned char>(byte),
                                PercentEncodeSet::Userinfo);
  }
  buffer_.clear();
}

UrlStateMachine::Step UrlStateMachine::host(int c) {
  if (c == ':' && !inside_brackets_) {
    if (buffer_.empty()) return std::unexpected(UrlError(UrlError::Kind::MissingHost));
    TRY(take_host());
    state_ = State::Port;
    return {};
  }
  if (ends_authority(c)) {
    go_back();
    if (url_.special && buffer_.empty())
      return std::unexpected(UrlError(UrlError::Kind::MissingHost));
    TRY(take_host());
    state_ = State::PathStart;
    return {};
  }
  if (c == '[') inside_brackets_ = true;
  if (c == ']') inside_brackets_ = false;
  buffer_ += static_cast<char>(c);
  return {};
}

UrlStateMachine::Step UrlStateMachine::take_host() {
  TRY_ASSIGN(url_.host, parse_host(buffer_, !url_.special));
  buffer_.clear();
  return {};
}

UrlStateMachine::Step UrlStateMachine::port(int c) {
  if (c != eof && is_ascii_digit(static_cast<char>(c))) {
    buffer_ += static_cast<char>(c);
    return {};
  }
  if (!ends_authority(c)) return std::unexpected(UrlError(UrlError::Kind::InvalidPort));
  if (!buffer_.empty()) TRY(take_port());
  state_ = State::PathStart;
  go_back();
  return {};
}

UrlStateMachine::Step UrlStateMachine::take_port() {
  std::uint32_t value = 0;
  for (char digit : buffer_) {
    value = value * 10 + static_cast<std::uint32_t>(digit - '0');
    // Checked at every digit so that a long run of digits cannot wrap around.
    if (value > 65535) return std::unexpected(UrlError(UrlError::Kind::InvalidPort));
  }
  const auto port = static_cast<std::uint16_t>(value);
  url_.port = port == default_port(url_.scheme) ? std::nullopt : std::optional(port);
  buffer_.clear();
  return {};
}

}  // namespace tavrell_downloader::web::url
