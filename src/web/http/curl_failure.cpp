#include "web/http/curl_failure.hpp"

#include <curl/curl.h>

#include <cerrno>

#if defined(_WIN32)
#include <winsock2.h>
#endif

namespace tavrell_downloader::web::http {
namespace {

bool is_refusal(long os_errno) {
#if defined(_WIN32)
  return os_errno == WSAECONNREFUSED;
#else
  return os_errno == ECONNREFUSED;
#endif
}

bool is_reset(long os_errno) {
#if defined(_WIN32)
  return os_errno == WSAECONNRESET || os_errno == WSAECONNABORTED;
#else
  return os_errno == ECONNRESET || os_errno == EPIPE;
#endif
}

}  // namespace

// Every code of the curl.h this program is built with, in its order; a code from a newer
// library than that has only its number.
std::string_view curl_code_name(int code) {
#define NAME(code) \
  case code:       \
    return #code
  switch (static_cast<CURLcode>(code)) {
    NAME(CURLE_OK);
    NAME(CURLE_UNSUPPORTED_PROTOCOL);
    NAME(CURLE_FAILED_INIT);
    NAME(CURLE_URL_MALFORMAT);
    NAME(CURLE_NOT_BUILT_IN);
    NAME(CURLE_COULDNT_RESOLVE_PROXY);
    NAME(CURLE_COULDNT_RESOLVE_HOST);
    NAME(CURLE_COULDNT_CONNECT);
    NAME(CURLE_WEIRD_SERVER_REPLY);
    NAME(CURLE_REMOTE_ACCESS_DENIED);
    NAME(CURLE_FTP_ACCEPT_FAILED);
    NAME(CURLE_FTP_WEIRD_PASS_REPLY);
    NAME(CURLE_FTP_ACCEPT_TIMEOUT);
    NAME(CURLE_FTP_WEIRD_PASV_REPLY);
    NAME(CURLE_FTP_WEIRD_227_FORMAT);
    NAME(CURLE_FTP_CANT_GET_HOST);
    NAME(CURLE_HTTP2);
    NAME(CURLE_FTP_COULDNT_SET_TYPE);
    NAME(CURLE_PARTIAL_FILE);
    NAME(CURLE_FTP_COULDNT_RETR_FILE);
    NAME(CURLE_OBSOLETE20);
    NAME(CURLE_QUOTE_ERROR);
    NAME(CURLE_HTTP_RETURNED_ERROR);
    NAME(CURLE_WRITE_ERROR);
    NAME(CURLE_OBSOLETE24);
    NAME(CURLE_UPLOAD_FAILED);
    NAME(CURLE_READ_ERROR);
    NAME(CURLE_OUT_OF_MEMORY);
    NAME(CURLE_OPERATION_TIMEDOUT);
    NAME(CURLE_OBSOLETE29);
    NAME(CURLE_FTP_PORT_FAILED);
    NAME(CURLE_FTP_COULDNT_USE_REST);
    NAME(CURLE_OBSOLETE32);
    NAME(CURLE_RANGE_ERROR);
    NAME(CURLE_HTTP_POST_ERROR);
    NAME(CURLE_SSL_CONNECT_ERROR);
    NAME(CURLE_BAD_DOWNLOAD_RESUME);
    NAME(CURLE_FILE_COULDNT_READ_FILE);
    NAME(CURLE_LDAP_CANNOT_BIND);
    NAME(CURLE_LDAP_SEARCH_FAILED);
    NAME(CURLE_OBSOLETE40);
    NAME(CURLE_FUNCTION_NOT_FOUND);
    NAME(CURLE_ABORTED_BY_CALLBACK);
    NAME(CURLE_BAD_FUNCTION_ARGUMENT);
    NAME(CURLE_OBSOLETE44);
    NAME(CURLE_INTERFACE_FAILED);
    NAME(CURLE_OBSOLETE46);
    NAME(CURLE_TOO_MANY_REDIRECTS);
    NAME(CURLE_UNKNOWN_OPTION);
    NAME(CURLE_SETOPT_OPTION_SYNTAX);
    NAME(CURLE_OBSOLETE50);
    NAME(CURLE_OBSOLETE51);
    NAME(CURLE_GOT_NOTHING);
    NAME(CURLE_SSL_ENGINE_NOTFOUND);
    NAME(CURLE_SSL_ENGINE_SETFAILED);
    NAME(CURLE_SEND_ERROR);
    NAME(CURLE_RECV_ERROR);
    NAME(CURLE_OBSOLETE57);
    NAME(CURLE_SSL_CERTPROBLEM);
    NAME(CURLE_SSL_CIPHER);
    NAME(CURLE_PEER_FAILED_VERIFICATION);
    NAME(CURLE_BAD_CONTENT_ENCODING);
    NAME(CURLE_OBSOLETE62);
    NAME(CURLE_FILESIZE_EXCEEDED);
    NAME(CURLE_USE_SSL_FAILED);
    NAME(CURLE_SEND_FAIL_REWIND);
    NAME(CURLE_SSL_ENGINE_INITFAILED);
    NAME(CURLE_LOGIN_DENIED);
    NAME(CURLE_TFTP_NOTFOUND);
    NAME(CURLE_TFTP_PERM);
    NAME(CURLE_REMOTE_DISK_FULL);
    NAME(CURLE_TFTP_ILLEGAL);
    NAME(CURLE_TFTP_UNKNOWNID);
    NAME(CURLE_REMOTE_FILE_EXISTS);
    NAME(CURLE_TFTP_NOSUCHUSER);
    NAME(CURLE_OBSOLETE75);
    NAME(CURLE_OBSOLETE76);
    NAME(CURLE_SSL_CACERT_BADFILE);
    NAME(CURLE_REMOTE_FILE_NOT_FOUND);
    NAME(CURLE_SSH);
    NAME(CURLE_SSL_SHUTDOWN_FAILED);
    NAME(CURLE_AGAIN);
    NAME(CURLE_SSL_CRL_BADFILE);
    NAME(CURLE_SSL_ISSUER_ERROR);
    NAME(CURLE_FTP_PRET_FAILED);
    NAME(CURLE_RTSP_CSEQ_ERROR);
    NAME(CURLE_RTSP_SESSION_ERROR);
    NAME(CURLE_FTP_BAD_FILE_LIST);
    NAME(CURLE_CHUNK_FAILED);
    NAME(CURLE_NO_CONNECTION_AVAILABLE);
    NAME(CURLE_SSL_PINNEDPUBKEYNOTMATCH);
    NAME(CURLE_SSL_INVALIDCERTSTATUS);
    NAME(CURLE_HTTP2_STREAM);
    NAME(CURLE_RECURSIVE_API_CALL);
    NAME(CURLE_AUTH_ERROR);
    NAME(CURLE_HTTP3);
    NAME(CURLE_QUIC_CONNECT_ERROR);
    NAME(CURLE_PROXY);
    NAME(CURLE_SSL_CLIENTCERT);
    NAME(CURLE_UNRECOVERABLE_POLL);
    case CURL_LAST: break;
  }
#undef NAME
  return "CURLE_UNKNOWN";
}

std::string_view curl_code_text(int code) { return curl_easy_strerror(static_cast<CURLcode>(code)); }

ConnectionProblem connection_problem(const LibraryFailure& failure) {
  switch (static_cast<CURLcode>(failure.code)) {
    case CURLE_COULDNT_RESOLVE_HOST: return ConnectionProblem::NameNotResolved;
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_PROXY: return ConnectionProblem::ProxyRefused;
    case CURLE_OPERATION_TIMEDOUT: return ConnectionProblem::TimedOut;
    case CURLE_PEER_FAILED_VERIFICATION: return ConnectionProblem::CertificateNotTrusted;
    case CURLE_COULDNT_CONNECT:
      if (failure.through_proxy) return ConnectionProblem::ProxyRefused;
      return is_refusal(failure.os_errno) ? ConnectionProblem::ConnectionRefused : ConnectionProblem::Unknown;
    case CURLE_GOT_NOTHING: return ConnectionProblem::ClosedWithoutAnswer;
    default: break;
  }
  // A proxy that answers the tunnel request with anything but success ends the transfer
  // before the portal was ever reached.
  if (failure.through_proxy && failure.tunnel_status >= 300) return ConnectionProblem::ProxyRefused;
  if (is_reset(failure.os_errno)) return ConnectionProblem::ConnectionReset;
  return ConnectionProblem::Unknown;
}

std::string_view connection_problem_name(ConnectionProblem problem) {
  switch (problem) {
    case ConnectionProblem::Unknown: return "unknown";
    case ConnectionProblem::NameNotResolved: return "name_not_resolved";
    case ConnectionProblem::ConnectionRefused: return "connection_refused";
    case ConnectionProblem::TimedOut: return "timed_out";
    case ConnectionProblem::CertificateNotTrusted: return "certificate_not_trusted";
    case ConnectionProblem::ProxyRefused: return "proxy_refused";
    case ConnectionProblem::ConnectionReset: return "connection_reset";
    case ConnectionProblem::ClosedWithoutAnswer: return "closed_without_answer";
  }
  return "unknown";
}

}  // namespace tavrell_downloader::web::http
