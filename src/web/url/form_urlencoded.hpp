#pragma once

#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavrell_downloader::web::url {

using FormField = std::pair<std::string, std::string>;

// application/x-www-form-urlencoded, as in a query string or a posted form: the text is
// split at "&" (empty parts skipped), each part at its first "=", "+" reads as a space,
// "%XX" escapes are decoded (a malformed one is kept literally), and ill-formed UTF-8
// becomes U+FFFD.
std::vector<FormField> parse_form_urlencoded(std::string_view input);

// The inverse: "name=value" pairs joined by "&", space as "+", every byte outside
// alphanumerics and "*-._" written as upper-case "%XX". Ill-formed UTF-8 in a field is
// written as U+FFFD.
std::string serialize_form_urlencoded(std::span<const FormField> fields);

}  // namespace tavrell_downloader::web::url
