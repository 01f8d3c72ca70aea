#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavrell_downloader::web::url {

// The components of a parsed URL, each already in its serialized (percent-encoded) form.
struct UrlRecord {
  std::string scheme;
  bool special = false;  // cached is_special_scheme(scheme); set through set_scheme
  std::string username;
  std::string password;
  std::optional<std::string> host;    // serialized; nullopt when the URL has no host
  std::optional<std::uint16_t> port;  // nullopt when absent or the scheme's default
  // A list path is held serialized: "/" before every segment, so "" is the empty list and
  // "/" the list with one empty segment. An opaque path ("mailto:x") is the text itself.
  std::string path;
  bool has_opaque_path = false;
  std::optional<std::string> query;
  std::optional<std::string> fragment;

  void set_scheme(std::string new_scheme);
  bool includes_credentials() const { return !username.empty() || !password.empty(); }

  // List-path operations; callers ensure the path is not opaque.
  void append_path_segment(std::string_view segment);
  void shorten_path();
  bool path_is_empty() const { return path.empty(); }
  std::string_view first_path_segment() const;

  // An opaque path loses its trailing spaces once nothing follows it, since the parser
  // strips them from the end of the input and a reparse would lose them anyway.
  void strip_trailing_spaces_from_opaque_path();
};

// The URL serializer: the href.
std::string serialize_url(const UrlRecord& url);

}  // namespace tavrell_downloader::web::url
