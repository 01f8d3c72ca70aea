#pragma once

#include <chrono>
#include <cstddef>
#include <limits>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// Switches that make the test portal misbehave on purpose. A Fault describes how one response
// is altered; a rule ties it to a route (a request path, or "*" for every path) and to a
// Trigger saying which of that route's requests it hits. Every part of a Fault is optional,
// so new switches are added as new members without touching the existing ones.
namespace tavrell_downloader::test_portal {

// Which requests to a route a rule hits, counted from 1 at the moment the rule was added.
struct Trigger {
  std::size_t first = 1;
  std::size_t count = std::numeric_limits<std::size_t>::max();

  static Trigger every() { return {}; }
  static Trigger only(std::size_t nth) { return {nth, 1}; }
  static Trigger from(std::size_t nth) { return {nth, std::numeric_limits<std::size_t>::max()}; }

  bool hits(std::size_t nth) const { return nth >= first && nth - first < count; }

  bool operator==(const Trigger&) const = default;
};

// Where a redirect fault sends the client. After `hops` - 1 intermediate same-origin
// redirects through "/__hop", the last one points at the target.
struct Redirect {
  enum class Target {
    SameOrigin,           // the requested address itself
    OtherHost,            // the same server under its other name (localhost / 127.0.0.1)
    OtherPort,            // the same host, the port above the portal's
    PlainHttp,            // "http:" with the portal's host and port
    ExplicitPort,         // the requested address with the port always written out
    BlobOfSameOrigin,     // "blob:" and the requested address: the portal's origin, not its scheme
    Location,             // `location` verbatim
  };
  Target target = Target::SameOrigin;
  std::size_t hops = 1;
  int status = 302;
  std::string location{};  // for Target::Location

  static Redirect chain(std::size_t hops) { return {Target::SameOrigin, hops, 302, {}}; }
  static Redirect to(Target target) { return {target, 1, 302, {}}; }
  static Redirect to_location(std::string location) {
    return {Target::Location, 1, 302, std::move(location)};
  }

  bool operator==(const Redirect&) const = default;
};

// Ending a body early: after `after_bytes` bytes the connection is closed. `Truncate` keeps
// the full Content-Length and closes cleanly; `Reset` sends the body chunked and aborts the
// connection (TCP reset), so no length tells the client what is missing.
struct BodyCut {
  enum class Kind { Truncate, Reset };
  Kind kind = Kind::Truncate;
  std::size_t after_bytes = 0;

  bool operator==(const BodyCut&) const = default;
};

struct Fault {
  std::optional<int> status{};                   // replaces the status; the body stays
  std::chrono::milliseconds head_delay{0};       // before the response head is sent
  std::chrono::milliseconds chunk_delay{0};      // before every body chunk
  std::optional<std::size_t> chunk_size{};       // body written in pieces of this size (>= 1)
  bool chunked_encoding = false;                 // Transfer-Encoding: chunked, no Content-Length
  std::optional<Redirect> redirect{};            // replaces the response
  std::optional<BodyCut> body_cut{};
  // Content-Type: nullopt leaves it, an empty optional inside removes the header.
  std::optional<std::optional<std::string>> content_type{};
  // Replaces every Content-Disposition field with these (none when empty).
  std::optional<std::vector<std::string>> content_disposition{};
  // The page is sent as ISO-8859-1 bytes with this charset label in its Content-Type.
  std::optional<std::string> latin1_charset{};
  // The body, sent verbatim (bytes), instead of the page or PDF the route would produce.
  std::optional<std::string> body{};
  // The request's session is forgotten before it is answered, as if it had expired.
  bool expire_session = false;
  // The body never ends: markup repeated, chunked, as fast as the client takes it.
  bool endless_body = false;
  // Further header fields added to the response.
  std::vector<std::pair<std::string, std::string>> extra_headers{};

  bool operator==(const Fault&) const = default;
};

// Later rules' settings win over earlier ones where both set the same switch.
Fault merge(Fault base, const Fault& over);

// The fault switches of one portal. Thread-safe: tests change them while the portal serves.
class Faults {
 public:
  // `route` is a request path such as "/auftrag_rechnung.htm", or "*" for every path.
  void add(std::string route, Fault fault, Trigger trigger = Trigger::every());
  void clear();

  // Counts this request for every rule of its route and returns the merged fault of the rules
  // it hits (an empty Fault when none).
  Fault next_for(const std::string& path);

 private:
  struct Rule {
    std::string route;
    Fault fault;
    Trigger trigger;
    std::size_t seen = 0;
  };
  std::mutex mutex_;
  std::vector<Rule> rules_;
};

}  // namespace tavrell_downloader::test_portal
