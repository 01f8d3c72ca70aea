#include "web/url/url.hpp"

#include <utility>

#include "error/try.hpp"
#include "text/utf8.hpp"
#include "web/url/percent_encoding.hpp"
#include "web/url/scheme.hpp"
#include "web/url/url_parser.hpp"

namespace tavrell_downloader::web::url {

Url::Url(UrlRecord record) : record_(std::move(record)), href_(serialize_url(record_)) {}

std::expected<Url, UrlError> Url::parse(std::string_view input, const Url* base) {
  TRY_ASSIGN(UrlRecord record, parse_url_record(input, base != nullptr ? &base->record_ : nullptr));
  return Url(std::move(record));
}

std::optional<Origin> Url::tuple_origin() const {
  const auto port = default_port(record_.scheme);
  if (!port || !record_.host) return std::nullopt;  // file and every non-special scheme
  return Origin::tuple(record_.scheme, *record_.host, record_.port.value_or(*port));
}

Origin Url::origin() const {
  if (record_.scheme == "blob") {
    // A blob URL carries its creator's URL as its path; only a web origin is taken over.
    const auto inner = parse(record_.path);
    if (inner && (inner->scheme() == "http" || inner->scheme() == "https")) return inner->origin();
    return Origin::opaque();
  }
  return tuple_origin().value_or(Origin::opaque());
}

void Url::set_query(std::optional<std::string_view> query) {
  const auto set = record_.special ? PercentEncodeSet::SpecialQuery : PercentEncodeSet::Query;
  record_.query = encoded_component(query, set);
  component_changed();
}

void Url::set_fragment(std::optional<std::string_view> fragment) {
  record_.fragment = encoded_component(fragment, PercentEncodeSet::Fragment);
  component_changed();
}

std::optional<std::string> Url::encoded_component(std::optional<std::string_view> text,
                                                  PercentEncodeSet set) {
  if (!text) return std::nullopt;
  std::string encoded;
  append_percent_encoded(encoded, text::to_valid_utf8(*text), set);
  return encoded;
}

void Url::component_changed() {
  record_.strip_trailing_spaces_from_opaque_path();
  href_ = serialize_url(record_);
}

}  // namespace tavrell_downloader::web::url
