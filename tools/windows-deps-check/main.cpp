// Proves the Windows builds of libcurl and ICU before the program links them:
// UTS #46 works with the reduced ICU data, and libcurl speaks TLS through
// Schannel. Built and run under wine by scripts/windows-deps --check.
#include <curl/curl.h>
#include <unicode/uidna.h>

#include <cstdio>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

struct IdnaCase {
  std::string_view input;
  std::string_view ascii;  // empty when the name must be refused
  std::uint32_t error;     // the UIDNA_ERROR_* bit expected when refused
};

// Mapping and normalization come from the reduced data; the joiner and bidi rows
// need the properties compiled into the library.
constexpr IdnaCase idna_cases[] = {
    {"b\xC3\xBC" "cher.example", "xn--bcher-kva.example", 0},
    {"B\xC3\x9C" "CHER.EXAMPLE", "xn--bcher-kva.example", 0},
    {"fa\xC3\x9F.de", "xn--fa-hia.de", 0},
    {"\xEF\xBC\xA1.example", "a.example", 0},  // fullwidth A
    {"a\xE2\x80\x8D" "b.example", "", UIDNA_ERROR_CONTEXTJ},
    {"-abc.example", "", UIDNA_ERROR_LEADING_HYPHEN},
    {"\xD7\x90" "1a.example", "", UIDNA_ERROR_BIDI},  // Hebrew, then a Latin letter
};

bool check_idna() {
  UErrorCode status = U_ZERO_ERROR;
  UIDNA* idna = uidna_openUTS46(UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ |
                                    UIDNA_NONTRANSITIONAL_TO_ASCII,
                                &status);
  if (U_FAILURE(status)) {
    std::printf("FAIL uidna_openUTS46: %s\n", u_errorName(status));
    return false;
  }
  bool ok = true;
  for (const IdnaCase& c : idna_cases) {
    char out[256];
    UIDNAInfo info = UIDNA_INFO_INITIALIZER;
    status = U_ZERO_ERROR;
    const int32_t length =
        uidna_nameToASCII_UTF8(idna, c.input.data(), static_cast<int32_t>(c.input.size()),
                               out, sizeof out, &info, &status);
    const std::string ascii = U_SUCCESS(status) ? std::string(out, static_cast<size_t>(length)) : "";
    const bool pass = c.ascii.empty()
                          ? U_SUCCESS(status) && (info.errors & c.error) != 0
                          : U_SUCCESS(status) && info.errors == 0 && ascii == c.ascii;
    std::printf("%s idna %.*s -> %s (%s, errors 0x%x)\n", pass ? "ok  " : "FAIL",
                static_cast<int>(c.input.size()), c.input.data(), ascii.c_str(),
                u_errorName(status), static_cast<unsigned>(info.errors));
    ok = ok && pass;
  }
  uidna_close(idna);
  return ok;
}

bool check_curl() {
  if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
    std::printf("FAIL curl_global_init\n");
    return false;
  }
  const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
  const std::string_view tls = info->ssl_version ? info->ssl_version : "";
  bool ok = tls.find("Schannel") != std::string_view::npos && (info->features & CURL_VERSION_SSL);
  std::printf("%s curl %s, TLS %s\n", ok ? "ok  " : "FAIL", info->version,
              tls.empty() ? "(none)" : tls.data());

  // An easy handle takes the Schannel-only revocation option and reaches the
  // socket layer: nothing listens on port 1, so the connection is refused.
  CURL* easy = curl_easy_init();
  const CURLcode option =
      curl_easy_setopt(easy, CURLOPT_SSL_OPTIONS, static_cast<long>(CURLSSLOPT_REVOKE_BEST_EFFORT));
  curl_easy_setopt(easy, CURLOPT_URL, "https://localhost:1/");
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, 10L);
  const CURLcode perform = curl_easy_perform(easy);
  const bool easy_ok = option == CURLE_OK && perform == CURLE_COULDNT_CONNECT;
  std::printf("%s curl easy handle: revoke-best-effort %s, request to a closed port: %s\n",
              easy_ok ? "ok  " : "FAIL", curl_easy_strerror(option), curl_easy_strerror(perform));
  curl_easy_cleanup(easy);
  curl_global_cleanup();
  return ok && easy_ok;
}

}  // namespace

int main() {
  const bool idna = check_idna();
  const bool curl = check_curl();
  std::printf("%s\n", idna && curl ? "self-check passed" : "self-check FAILED");
  return idna && curl ? 0 : 1;
}
