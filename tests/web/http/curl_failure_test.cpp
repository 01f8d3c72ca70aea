#include "web/http/curl_failure.hpp"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#if defined(_WIN32)
#include <winsock2.h>
#endif

namespace tavrell_downloader::web::http {
namespace {

// The socket errors as the system reports them: Windows has codes of its own.
#if defined(_WIN32)
constexpr long refused = WSAECONNREFUSED;
constexpr long unreachable = WSAEHOSTUNREACH;
constexpr long reset = WSAECONNRESET;
constexpr long broken = WSAECONNABORTED;
#else
constexpr long refused = ECONNREFUSED;
constexpr long unreachable = EHOSTUNREACH;
constexpr long reset = ECONNRESET;
constexpr long broken = EPIPE;
#endif

// What the user is told depends on this reading of the library's answer: a wrong row sends
// them to check the wrong thing.
TEST(CurlFailure, ReadsTheConnectionProblemFromTheLibrarysAnswer) {
  struct Case {
    std::string name;
    LibraryFailure failure;
    ConnectionProblem expected;
  };
  const Case cases[] = {
      {"refused", {CURLE_COULDNT_CONNECT, refused, false, 0}, ConnectionProblem::ConnectionRefused},
      {"no route: not a refusal", {CURLE_COULDNT_CONNECT, unreachable, false, 0}, ConnectionProblem::Unknown},
      {"the proxy refused the connection", {CURLE_COULDNT_CONNECT, refused, true, 0},
       ConnectionProblem::ProxyRefused},
      {"the proxy answered the tunnel with 407", {CURLE_RECV_ERROR, 0, true, 407}, ConnectionProblem::ProxyRefused},
      {"the proxy's name", {CURLE_COULDNT_RESOLVE_PROXY, 0, true, 0}, ConnectionProblem::ProxyRefused},
      {"the portal's name", {CURLE_COULDNT_RESOLVE_HOST, 0, false, 0}, ConnectionProblem::NameNotResolved},
      {"time-out", {CURLE_OPERATION_TIMEDOUT, 0, false, 0}, ConnectionProblem::TimedOut},
      {"certificate", {CURLE_PEER_FAILED_VERIFICATION, 0, false, 0}, ConnectionProblem::CertificateNotTrusted},
      {"reset while reading", {CURLE_RECV_ERROR, reset, false, 0}, ConnectionProblem::ConnectionReset},
      {"closed while sending", {CURLE_SEND_ERROR, broken, false, 0}, ConnectionProblem::ConnectionReset},
      {"closed without an answer", {CURLE_GOT_NOTHING, 0, false, 0}, ConnectionProblem::ClosedWithoutAnswer},
      {"a body cut short", {CURLE_PARTIAL_FILE, 0, false, 0}, ConnectionProblem::Unknown},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(connection_problem(c.failure), c.expected) << c.name;
  }
}

TEST(CurlFailure, NamesEveryCodeAsCurlDoes) {
  EXPECT_EQ(curl_code_name(CURLE_OK), "CURLE_OK");
  EXPECT_EQ(curl_code_name(CURLE_COULDNT_CONNECT), "CURLE_COULDNT_CONNECT");
  EXPECT_EQ(curl_code_name(CURLE_UNRECOVERABLE_POLL), "CURLE_UNRECOVERABLE_POLL");
  EXPECT_EQ(curl_code_name(CURL_LAST), "CURLE_UNKNOWN");
  EXPECT_EQ(curl_code_text(CURLE_COULDNT_CONNECT), "Couldn't connect to server");
}

}  // namespace
}  // namespace tavrell_downloader::web::http
