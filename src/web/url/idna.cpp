#include "web/url/idna.hpp"

#include <unicode/uidna.h>

#include <cstdint>
#include <limits>
#include <memory>

#include "web/ascii.hpp"

namespace tavrell_downloader::web::url {
namespace {

struct UidnaCloser {
  void operator()(UIDNA* idna) const { uidna_close(idna); }
};

// ICU reports these even though URL parsing switches the checks off (CheckHyphens and
// VerifyDnsLength are false for URLs), so they are masked out after the call.
constexpr std::uint32_t ignored_errors =
    UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG | UIDNA_ERROR_DOMAIN_NAME_TOO_LONG |
    UIDNA_ERROR_LEADING_HYPHEN | UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;

// One converter for the whole process: a UIDNA object is immutable once opened and ICU
// allows concurrent use of it.
const UIDNA* uts46() {
  static const std::unique_ptr<UIDNA, UidnaCloser> idna = [] {
    UErrorCode status = U_ZERO_ERROR;
    UIDNA* opened = uidna_openUTS46(
        UIDNA_NONTRANSITIONAL_TO_ASCII | UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ, &status);
    if (U_FAILURE(status)) opened = nullptr;
    return std::unique_ptr<UIDNA, UidnaCloser>(opened);
  }();
  return idna.get();
}

struct IcuResult {
  std::int32_t length = 0;
  UErrorCode status = U_ZERO_ERROR;
  std::uint32_t errors = 0;
};

IcuResult name_to_ascii(const UIDNA* idna, std::string_view domain, std::string& out) {
  IcuResult result;
  UIDNAInfo info = UIDNA_INFO_INITIALIZER;
  result.length = uidna_nameToASCII_UTF8(
      idna, domain.data(), static_cast<std::int32_t>(domain.size()), out.data(),
      static_cast<std::int32_t>(out.size()), &info, &result.status);
  result.errors = info.errors;
  return result;
}

// The URL Standard allows this shortcut: an ASCII domain without a Punycode label maps to
// its lower-case form under these options, so ICU is only needed for the rest.
bool needs_uts46(std::string_view domain) {
  for (std::size_t start = 0; start <= domain.size();) {
    const std::string_view label = domain.substr(start, domain.find('.', start) - start);
    if (label.size() >= 4 && ascii_lower(label[0]) == 'x' && ascii_lower(label[1]) == 'n' &&
        label[2] == '-' && label[3] == '-') {
      return true;
    }
    start += label.size() + 1;
  }
  for (char c : domain) {
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  }
  return false;
}

std::string ascii_lowercase(std::string_view domain) {
  std::string out(domain);
  for (char& c : out) c = ascii_lower(c);
  return out;
}

std::optional<std::string> icu_domain_to_ascii(std::string_view domain) {
  const UIDNA* idna = uts46();
  if (idna == nullptr ||
      domain.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    return std::nullopt;
  }
  // Mapping rarely grows a name much; when it does, ICU tells the exact size needed.
  std::string out(domain.size() + 64, '\0');
  IcuResult result = name_to_ascii(idna, domain, out);
  if (result.status == U_BUFFER_OVERFLOW_ERROR && result.length > 0) {
    out.assign(static_cast<std::size_t>(result.length), '\0');
    result = name_to_ascii(idna, domain, out);
  }
  if (U_FAILURE(result.status) || (result.errors & ~ignored_errors) != 0) return std::nullopt;
  out.resize(static_cast<std::size_t>(result.length));
  return out;
}

}  // namespace

std::optional<std::string> domain_to_ascii(std::string_view domain) {
  std::optional<std::string> ascii =
      needs_uts46(domain) ? icu_domain_to_ascii(domain) : ascii_lowercase(domain);
  if (ascii && ascii->empty()) return std::nullopt;
  return ascii;
}

}  // namespace tavrell_downloader::web::url
