#pragma once

#include <string_view>

#include "web/http/transport_error.hpp"

// What the HTTP library (curl) reports about a failed transfer, in the terms the log and the
// user need: the code's own name and text, and the connection problem it stands for.
namespace tavrell_downloader::web::http {

struct LibraryFailure {
  int code = 0;             // the CURLcode
  long os_errno = 0;        // the operating system's error of the failed socket call, or 0
  bool through_proxy = false;
  long tunnel_status = 0;   // the proxy's answer to the tunnel request, or 0
};

// "CURLE_COULDNT_CONNECT" for 7.
std::string_view curl_code_name(int code);
// The library's fixed text for the code ("Couldn't connect to server"): no address, no query.
std::string_view curl_code_text(int code);

ConnectionProblem connection_problem(const LibraryFailure& failure);

// The snake_case form for the log: "connection_refused".
std::string_view connection_problem_name(ConnectionProblem problem);

}  // namespace tavrell_downloader::web::http
