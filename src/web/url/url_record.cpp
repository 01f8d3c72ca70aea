#include "web/url/url_record.hpp"

#include "web/url/scheme.hpp"
#include "web/url/windows_drive_letter.hpp"

namespace tavrell_downloader::web::url {

void UrlRecord::set_scheme(std::string new_scheme) {
  scheme = std::move(new_scheme);
  special = is_special_scheme(scheme);
}

void UrlRecord::append_path_segment(std::string_view segment) {
  path += '/';
  path += segment;
}

std::string_view UrlRecord::first_path_segment() const {
  if (path.empty()) return {};
  const std::string_view rest = std::string_view(path).substr(1);
  return rest.substr(0, rest.find('/'));
}

void UrlRecord::shorten_path() {
  const bool single_segment = !path.empty() && path.find('/', 1) == std::string::npos;
  if (scheme == "file" && single_segment &&
      is_normalized_windows_drive_letter(first_path_segment())) {
    return;
  }
  if (!path.empty()) path.erase(path.rfind('/'));
}

void UrlRecord::strip_trailing_spaces_from_opaque_path() {
  if (!has_opaque_path || fragment || query) return;
  while (!path.empty() && path.back() == ' ') path.pop_back();
}

std::string serialize_url(const UrlRecord& url) {
  std::string out;
  out.reserve(url.scheme.size() + url.path.size() + 32);
  out += url.scheme;
  out += ':';
  if (url.host) {
    out += "//";
    if (url.includes_credentials()) {
      out += url.username;
      if (!url.password.empty()) out += ':' + url.password;
      out += '@';
    }
    out += *url.host;
    if (url.port) out += ':' + std::to_string(*url.port);
  } else if (!url.has_opaque_path && url.path.starts_with("//")) {
    // Without the "/." a path starting with an empty segment would read back as a host.
    out += "/.";
  }
  out += url.path;
  if (url.query) out += '?' + *url.query;
  if (url.fragment) out += '#' + *url.fragment;
  return out;
}

}  // namespace tavrell_downloader::web::url
