#include "portal/wire.hpp"

#include <nlohmann/json.hpp>

#include <stdexcept>

// How the members that nlohmann::json has no conversion of its own for travel.
namespace nlohmann {

template <typename T>
struct adl_serializer<std::optional<T>> {
  static void to_json(json& out, const std::optional<T>& value) { out = value ? json(*value) : json(); }
  static void from_json(const json& in, std::optional<T>& value) {
    value = in.is_null() ? std::nullopt : std::optional<T>(in.get<T>());
  }
};

// A Content-Type switch has three states: left alone (null), removed ([]) and replaced ([text]).
template <>
struct adl_serializer<std::optional<std::optional<std::string>>> {
  static void to_json(json& out, const std::optional<std::optional<std::string>>& value) {
    out = !value ? json() : *value ? json::array({**value}) : json::array();
  }
  static void from_json(const json& in, std::optional<std::optional<std::string>>& value) {
    if (in.is_null()) {
      value = std::nullopt;
    } else {
      value = in.empty() ? std::optional<std::string>() : std::optional<std::string>(in.at(0).get<std::string>());
    }
  }
};

template <>
struct adl_serializer<std::chrono::year_month_day> {
  static void to_json(json& out, const std::chrono::year_month_day& date) {
    out = {static_cast<int>(date.year()), static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day())};
  }
  static void from_json(const json& in, std::chrono::year_month_day& date) {
    date = std::chrono::year(in.at(0).get<int>()) / std::chrono::month(in.at(1).get<unsigned>()) /
           std::chrono::day(in.at(2).get<unsigned>());
  }
};

template <>
struct adl_serializer<std::chrono::milliseconds> {
  static void to_json(json& out, std::chrono::milliseconds duration) { out = duration.count(); }
  static void from_json(const json& in, std::chrono::milliseconds& duration) {
    duration = std::chrono::milliseconds(in.get<std::int64_t>());
  }
};

// As nanoseconds of the sender's steady clock.
template <>
struct adl_serializer<std::chrono::steady_clock::time_point> {
  static void to_json(json& out, std::chrono::steady_clock::time_point time) {
    out = std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count();
  }
  static void from_json(const json& in, std::chrono::steady_clock::time_point& time) {
    time = std::chrono::steady_clock::time_point(std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::nanoseconds(in.get<std::int64_t>())));
  }
};

}  // namespace nlohmann

namespace tavrell_downloader::test_portal {

using Json = nlohmann::json;

NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(Invoice, id, number, kind, size)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(Order, order_number, job_number, date, reference, status, nid, invoices)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(Account, customer_number, email, password, orders)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(Model, accounts, login_answer, default_page_size, fixed_page_size)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(PortalOptions, https, host, port, certificate, threads, keep_alive_seconds,
                                   idle_close)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(Trigger, first, count)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(Redirect, target, hops, status, location)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(BodyCut, kind, after_bytes)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(Fault, status, head_delay, chunk_delay, chunk_size, chunked_encoding, redirect,
                                   body_cut, content_type, content_disposition, latin1_charset, body, expire_session,
                                   endless_body, extra_headers)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(RecordedRequest, sequence, connection_id, arrival, method, target, path, headers,
                                   body)

namespace wire {

NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(FaultRule, route, fault, trigger)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(NewPortal, model, options)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(PortalAddress, id, base_url, other_host_base_url, port)

namespace {

template <typename T>
std::string to_bytes(const T& value) {
  const std::vector<std::uint8_t> bytes = Json::to_cbor(Json(value));
  return {bytes.begin(), bytes.end()};
}

template <typename T>
T from_bytes(std::string_view bytes) {
  try {
    return Json::from_cbor(bytes.begin(), bytes.end()).get<T>();
  } catch (const Json::exception& error) {
    throw std::runtime_error(std::string("portal service: unreadable message: ") + error.what());
  }
}

}  // namespace

std::string encode(const Model& model) { return to_bytes(model); }
Model decode_model(std::string_view bytes) { return from_bytes<Model>(bytes); }

std::string encode(const NewPortal& portal) { return to_bytes(portal); }
NewPortal decode_new_portal(std::string_view bytes) { return from_bytes<NewPortal>(bytes); }

std::string encode(const FaultRule& rule) { return to_bytes(rule); }
FaultRule decode_fault_rule(std::string_view bytes) { return from_bytes<FaultRule>(bytes); }

std::string encode(const std::vector<RecordedRequest>& requests) { return to_bytes(requests); }
std::vector<RecordedRequest> decode_requests(std::string_view bytes) {
  return from_bytes<std::vector<RecordedRequest>>(bytes);
}

std::string encode(const PortalAddress& address) { return to_bytes(address); }
PortalAddress decode_address(std::string_view bytes) { return from_bytes<PortalAddress>(bytes); }

std::string encode_number(std::int64_t number) { return to_bytes(number); }
std::int64_t decode_number(std::string_view bytes) { return from_bytes<std::int64_t>(bytes); }

}  // namespace wire
}  // namespace tavrell_downloader::test_portal
