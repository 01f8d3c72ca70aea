// Input: a base URL, a newline, and a reference to resolve against it (no newline: the
// whole input is parsed without base). Whatever parses must serialize to an href that
// parses again to the same href.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "web/url/form_urlencoded.hpp"
#include "web/url/url.hpp"

namespace {

using tavrell_downloader::web::url::Url;

void check_stable(const Url& url) {
  const auto again = Url::parse(url.href());
  if (!again || again->href() != url.href()) std::abort();
  (void)url.origin().serialize();
}

void check_query_round_trip(Url url) {
  const auto fields = tavrell_downloader::web::url::parse_form_urlencoded(url.query().value_or(""));
  url.set_query(tavrell_downloader::web::url::serialize_form_urlencoded(fields));
  check_stable(url);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t newline = input.find('\n');
  if (newline == std::string_view::npos) {
    if (const auto url = Url::parse(input)) check_stable(*url);
    return 0;
  }
  const auto base = Url::parse(input.substr(0, newline));
  const auto url = Url::parse(input.substr(newline + 1), base ? &*base : nullptr);
  if (base) check_stable(*base);
  if (url) {
    check_stable(*url);
    check_query_round_trip(*url);
  }
  return 0;
}
