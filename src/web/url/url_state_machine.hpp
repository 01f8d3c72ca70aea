#pragma once

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

#include "web/url/url_error.hpp"
#include "web/url/url_record.hpp"

namespace tavrell_downloader::web::url {

// The states of the basic URL parser, one member function each. The input is already
// cleaned (valid UTF-8, trimmed, no tabs or newlines) and is walked byte by byte: every
// byte of a non-ASCII character is treated alike, so this equals walking code points.
class UrlStateMachine {
 public:
  UrlStateMachine(std::string_view input, const UrlRecord* base) : input_(input), base_(base) {}

  std::expected<UrlRecord, UrlError> run();

 private:
  enum class State {
    SchemeStart,
    Scheme,
    NoScheme,
    SpecialRelativeOrAuthority,
    PathOrAuthority,
    Relative,
    RelativeSlash,
    SpecialAuthoritySlashes,
    SpecialAuthorityIgnoreSlashes,
    Authority,
    Host,
    Port,
    File,
    FileSlash,
    FileHost,
    PathStart,
    Path,
    OpaquePath,
    Query,
    Fragment,
  };
  using Step = std::expected<void, UrlError>;
  static constexpr int eof = -1;

  Step step(int c);

  Step scheme_start(int c);
  Step scheme(int c);
  Step no_scheme(int c);
  Step special_relative_or_authority(int c);
  Step path_or_authority(int c);
  Step relative(int c);
  Step relative_slash(int c);
  Step special_authority_slashes(int c);
  Step special_authority_ignore_slashes(int c);
  Step authority(int c);
  Step host(int c);
  Step port(int c);
  Step file(int c);
  Step file_slash(int c);
  Step file_host(int c);
  Step path_start(int c);
  Step path(int c);
  Step opaque_path(int c);
  Step query(int c);
  Step fragment(int c);

  void finish_scheme();
  void take_userinfo();
  Step take_host();
  Step take_port();
  Step take_file_host();
  void finish_path_segment(int c);
  void copy_authority_from_base();
  void resolve_against_base_path(int c, bool replaces_whole_path);
  void start_query();
  void start_fragment();

  int current() const;
  bool remaining_starts_with(char c) const;
  std::string_view from_pointer() const;
  // The characters that end an authority, host, port or path segment in this URL.
  bool is_slash(int c) const { return c == '/' || (url_.special && c == '\\'); }
  bool ends_authority(int c) const { return c == eof || is_slash(c) || c == '?' || c == '#'; }
  void go_back() { --pointer_; }

  std::string_view input_;
  const UrlRecord* base_;
  UrlRecord url_;
  State state_ = State::SchemeStart;
  std::string buffer_;
  std::ptrdiff_t pointer_ = 0;
  bool at_sign_seen_ = false;
  bool inside_brackets_ = false;
  bool password_token_seen_ = false;
};

}  // namespace tavrell_downloader::web::url
