#include "error/try.hpp"
#include "web/url/host.hpp"
#include "web/url/url_state_machine.hpp"
#include "web/url/windows_drive_letter.hpp"

namespace tavrell_downloader::web::url {

UrlStateMachine::Step UrlStateMachine::file(int c) {
  url_.set_scheme("file");
  url_.host = "";
  if (c == '/' || c == '\\') {
    state_ = State::FileSlash;
    return {};
  }
  if (base_ == nullptr || base_->scheme != "file") {
    state_ = State::Path;
    go_back();
    return {};
  }
  url_.host = base_->host;
  // A drive letter starts a new absolute path: "C:/x" against "file:///D:/y" is on C:.
  resolve_against_base_path(c, starts_with_windows_drive_letter(from_pointer()));
  return {};
}

UrlStateMachine::Step UrlStateMachine::file_slash(int c) {
  if (c == '/' || c == '\\') {
    state_ = State::FileHost;
    return {};
  }
  if (base_ != nullptr && base_->scheme == "file") {
    url_.host = base_->host;
    const std::string_view base_drive = base_->first_path_segment();
    if (!starts_with_windows_drive_letter(from_pointer()) &&
        is_normalized_windows_drive_letter(base_drive)) {
      url_.append_path_segment(base_drive);
    }
  }
  state_ = State::Path;
  go_back();
  return {};
}

UrlStateMachine::Step UrlStateMachine::file_host(int c) {
  if (c != eof && c != '/' && c != '\\' && c != '?' && c != '#') {
    buffer_ += static_cast<char>(c);
    return {};
  }
  go_back();
  if (is_windows_drive_letter(buffer_)) {
    // "file://C:/x" names a drive, not a host: the buffer becomes the first path segment.
    state_ = State::Path;
    return {};
  }
  if (!buffer_.empty()) TRY(take_file_host());
  state_ = State::PathStart;
  return {};
}

UrlStateMachine::Step UrlStateMachine::take_file_host() {
  TRY_ASSIGN(std::string host, parse_host(buffer_, false));
  if (host == "localhost") host.clear();
  url_.host = std::move(host);
  buffer_.clear();
  return {};
}

}  // namespace tavrell_downloader::web::url
