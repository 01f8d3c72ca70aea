#pragma once

#include <string>

namespace tavrell_downloader::web::http {

// What is known of why a connection could not be made or used, in terms a user can act on.
enum class ConnectionProblem {
  Unknown,
  NameNotResolved,
  ConnectionRefused,
  TimedOut,
  CertificateNotTrusted,
  ProxyRefused,
  ConnectionReset,
  ClosedWithoutAnswer,
};

// Why an exchange with a server failed below the level of HTTP status codes.
class TransportError {
 public:
  enum class Kind {
    // The HTTP library could not be set up.
    Initialization,
    // The total deadline or the connect timeout passed.
    Timeout,
    // The redirect policy refused a redirect, or its target could not be read.
    RedirectRefused,
    // The body grew past the reader's limit; the rest was not read.
    TooLarge,
    // Anything else: name resolution, refused connections, TLS failures, broken or
    // truncated transfers, requests this client will not send.
    Network,
  };

  TransportError(Kind kind, std::string detail, ConnectionProblem problem = ConnectionProblem::Unknown)
      : kind_(kind), detail_(std::move(detail)), problem_(problem) {}

  Kind kind() const { return kind_; }
  ConnectionProblem problem() const { return problem_; }

  // What the HTTP library said, for diagnostics; never meant for users.
  const std::string& detail() const { return detail_; }

 private:
  Kind kind_;
  std::string detail_;
  ConnectionProblem problem_;
};

}  // namespace tavrell_downloader::web::http
