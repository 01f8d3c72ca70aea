#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "web/url/origin.hpp"
#include "web/url/percent_encoding.hpp"
#include "web/url/url_error.hpp"
#include "web/url/url_record.hpp"

namespace tavrell_downloader::web::url {

// A URL parsed by the rules of the WHATWG URL Standard, which is how browsers (and so the
// portal's own pages) read links. Every component is kept in its serialized form.
class Url {
 public:
  // Parses `input`, resolving it against `base` when it is relative. Any bytes are safe
  // input; ill-formed UTF-8 reads as U+FFFD.
  static std::expected<Url, UrlError> parse(std::string_view input, const Url* base = nullptr);

  const std::string& href() const { return href_; }
  std::string_view scheme() const { return record_.scheme; }
  std::string_view username() const { return record_.username; }
  std::string_view password() const { return record_.password; }
  // The serialized host ("" when there is none); an IPv6 address comes in brackets.
  std::string_view host() const {
    return record_.host ? std::string_view(*record_.host) : std::string_view{};
  }
  bool has_host() const { return record_.host.has_value(); }
  // nullopt when no port is given or it is the scheme's default.
  std::optional<std::uint16_t> port() const { return record_.port; }
  std::string_view pathname() const { return record_.path; }
  bool has_opaque_path() const { return record_.has_opaque_path; }
  // Without the "?" / "#"; nullopt when absent, "" when present but empty.
  std::optional<std::string_view> query() const { return optional_view(record_.query); }
  std::optional<std::string_view> fragment() const { return optional_view(record_.fragment); }
  bool is_special() const { return record_.special; }

  Origin origin() const;

  // Sets the query from raw text (without "?"): what the query may not hold is
  // percent-encoded, existing "%XX" escapes stay as they are. "" gives an empty query,
  // nullopt removes it.
  void set_query(std::optional<std::string_view> query);
  // The same for the fragment (without "#").
  void set_fragment(std::optional<std::string_view> fragment);

  friend bool operator==(const Url& a, const Url& b) { return a.href_ == b.href_; }

 private:
  explicit Url(UrlRecord record);

  static std::optional<std::string_view> optional_view(const std::optional<std::string>& text) {
    return text ? std::optional<std::string_view>(*text) : std::nullopt;
  }
  std::optional<Origin> tuple_origin() const;
  static std::optional<std::string> encoded_component(std::optional<std::string_view> text,
                                                      PercentEncodeSet set);
  void component_changed();

  UrlRecord record_;
  std::string href_;
};

}  // namespace tavrell_downloader::web::url
