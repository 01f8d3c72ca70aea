#include "portal/wire.hpp"

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace tavrell_downloader::test_portal {

using Json = nlohmann::json;

// The conversions nlohmann::json finds by argument-dependent lookup, one pair per type.

void to_json(Json& json, const Invoice& invoice) {
  json = {{"id", invoice.id}, {"number", invoice.number}, {"kind", invoice.kind}, {"size", invoice.size}};
}
void from_json(const Json& json, Invoice& invoice) {
  json.at("id").get_to(invoice.id);
  json.at("number").get_to(invoice.number);
  json.at("kind").get_to(invoice.kind);
  json.at("size").get_to(invoice.size);
}

void to_json(Json& json, const Order& order) {
  json = {{"order_number", order.order_number},
          {"job_number", order.job_number},
          {"date", {static_cast<int>(order.date.year()), static_cast<unsigned>(order.date.month()),
                    static_cast<unsigned>(order.date.day())}},
          {"reference", order.reference ? Json(*order.reference) : Json()},
          {"status", order.status},
          {"nid", order.nid},
          {"invoices", order.invoices}};
}
void from_json(const Json& json, Order& order) {
  json.at("order_number").get_to(order.order_number);
  json.at("job_number").get_to(order.job_number);
  const Json& date = json.at("date");
  order.date = std::chrono::year(date.at(0).get<int>()) / std::chrono::month(date.at(1).get<unsigned>()) /
               std::chrono::day(date.at(2).get<unsigned>());
  const Json& reference = json.at("reference");
  order.reference = reference.is_null() ? std::nullopt : std::optional(reference.get<std::string>());
  json.at("status").get_to(order.status);
  json.at("nid").get_to(order.nid);
  json.at("invoices").get_to(order.invoices);
}

void to_json(Json& json, const Account& account) {
  json = {{"customer_number", account.customer_number},
          {"email", account.email},
          {"password", account.password},
          {"orders", account.orders}};
}
void from_json(const Json& json, Account& account) {
  json.at("customer_number").get_to(account.customer_number);
  json.at("email").get_to(account.email);
  json.at("password").get_to(account.password);
  json.at("orders").get_to(account.orders);
}

void to_json(Json& json, const Model& model) {
  json = {{"accounts", model.accounts},
          {"login_answer", model.login_answer},
          {"default_page_size", model.default_page_size},
          {"fixed_page_size", model.fixed_page_size ? Json(*model.fixed_page_size) : Json()}};
}
void from_json(const Json& json, Model& model) {
  json.at("accounts").get_to(model.accounts);
  json.at("login_answer").get_to(model.login_answer);
  json.at("default_page_size").get_to(model.default_page_size);
  const Json& fixed = json.at("fixed_page_size");
  model.fixed_page_size = fixed.is_null() ? std::nullopt : std::optional(fixed.get<std::size_t>());
}

void to_json(Json& json, const PortalOptions& options) {
  json = {{"https", options.https},
          {"host", options.host},
          {"port", options.port},
          {"certificate", options.certificate},
          {"threads", options.threads},
          {"keep_alive_seconds", options.keep_alive_seconds}};
}
void from_json(const Json& json, PortalOptions& options) {
  json.at("https").get_to(options.https);
  json.at("host").get_to(options.host);
  json.at("port").get_to(options.port);
  json.at("certificate").get_to(options.certificate);
  json.at("threads").get_to(options.threads);
  json.at("keep_alive_seconds").get_to(options.keep_alive_seconds);
}

void to_json(Json& json, const Redirect& redirect) {
  json = {{"target", redirect.target},
          {"hops", redirect.hops},
          {"status", redirect.status},
          {"location", redirect.location}};
}
void from_json(const Json& json, Redirect& redirect) {
  json.at("target").get_to(redirect.target);
  json.at("hops").get_to(redirect.hops);
  json.at("status").get_to(redirect.status);
  json.at("location").get_to(redirect.location);
}

void to_json(Json& json, const BodyCut& cut) { json = {{"kind", cut.kind}, {"after_bytes", cut.after_bytes}}; }
void from_json(const Json& json, BodyCut& cut) {
  json.at("kind").get_to(cut.kind);
  json.at("after_bytes").get_to(cut.after_bytes);
}

namespace {

template <typename T>
Json optional_json(const std::optional<T>& value) {
  return value ? Json(*value) : Json();
}

template <typename T>
void get_optional(const Json& json, const char* name, std::optional<T>& value) {
  const Json& field = json.at(name);
  value = field.is_null() ? std::nullopt : std::optional<T>(field.get<T>());
}

// Content-Type has three states: left alone (null), removed ([]) and replaced ([text]).
Json content_type_json(const std::optional<std::optional<std::string>>& content_type) {
  if (!content_type) return Json();
  return *content_type ? Json::array({**content_type}) : Json::array();
}

std::optional<std::optional<std::string>> content_type_from(const Json& json) {
  if (json.is_null()) return std::nullopt;
  if (json.empty()) return std::optional<std::string>();
  return std::optional<std::string>(json.at(0).get<std::string>());
}

}  // namespace

void to_json(Json& json, const Fault& fault) {
  json = {{"status", optional_json(fault.status)},
          {"head_delay_ms", fault.head_delay.count()},
          {"chunk_delay_ms", fault.chunk_delay.count()},
          {"chunk_size", optional_json(fault.chunk_size)},
          {"chunked_encoding", fault.chunked_encoding},
          {"redirect", optional_json(fault.redirect)},
          {"body_cut", optional_json(fault.body_cut)},
          {"content_type", content_type_json(fault.content_type)},
          {"content_disposition", optional_json(fault.content_disposition)},
          {"latin1_charset", optional_json(fault.latin1_charset)},
          {"body", optional_json(fault.body)},
          {"expire_session", fault.expire_session},
          {"endless_body", fault.endless_body},
          {"extra_headers", fault.extra_headers}};
}
void from_json(const Json& json, Fault& fault) {
  get_optional(json, "status", fault.status);
  fault.head_delay = std::chrono::milliseconds(json.at("head_delay_ms").get<std::int64_t>());
  fault.chunk_delay = std::chrono::milliseconds(json.at("chunk_delay_ms").get<std::int64_t>());
  get_optional(json, "chunk_size", fault.chunk_size);
  json.at("chunked_encoding").get_to(fault.chunked_encoding);
  get_optional(json, "redirect", fault.redirect);
  get_optional(json, "body_cut", fault.body_cut);
  fault.content_type = content_type_from(json.at("content_type"));
  get_optional(json, "content_disposition", fault.content_disposition);
  get_optional(json, "latin1_charset", fault.latin1_charset);
  get_optional(json, "body", fault.body);
  json.at("expire_session").get_to(fault.expire_session);
  json.at("endless_body").get_to(fault.endless_body);
  json.at("extra_headers").get_to(fault.extra_headers);
}

void to_json(Json& json, const RecordedRequest& request) {
  json = {{"sequence", request.sequence},
          {"connection_id", request.connection_id},
          {"arrival_ns", std::chrono::nanoseconds(request.arrival.time_since_epoch()).count()},
          {"method", request.method},
          {"target", request.target},
          {"path", request.path},
          {"headers", request.headers},
          {"body", request.body}};
}
void from_json(const Json& json, RecordedRequest& request) {
  json.at("sequence").get_to(request.sequence);
  json.at("connection_id").get_to(request.connection_id);
  request.arrival = std::chrono::steady_clock::time_point(std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::nanoseconds(json.at("arrival_ns").get<std::int64_t>())));
  json.at("method").get_to(request.method);
  json.at("target").get_to(request.target);
  json.at("path").get_to(request.path);
  json.at("headers").get_to(request.headers);
  json.at("body").get_to(request.body);
}

namespace wire {

void to_json(Json& json, const FaultRule& rule) {
  json = {{"route", rule.route}, {"fault", rule.fault}, {"trigger", {rule.trigger.first, rule.trigger.count}}};
}
void from_json(const Json& json, FaultRule& rule) {
  json.at("route").get_to(rule.route);
  json.at("fault").get_to(rule.fault);
  const Json& trigger = json.at("trigger");
  rule.trigger = {trigger.at(0).get<std::size_t>(), trigger.at(1).get<std::size_t>()};
}

void to_json(Json& json, const NewPortal& portal) {
  json = {{"model", portal.model}, {"options", portal.options}};
}
void from_json(const Json& json, NewPortal& portal) {
  json.at("model").get_to(portal.model);
  json.at("options").get_to(portal.options);
}

void to_json(Json& json, const PortalAddress& address) {
  json = {{"id", address.id},
          {"base_url", address.base_url},
          {"other_host_base_url", address.other_host_base_url},
          {"port", address.port}};
}
void from_json(const Json& json, PortalAddress& address) {
  json.at("id").get_to(address.id);
  json.at("base_url").get_to(address.base_url);
  json.at("other_host_base_url").get_to(address.other_host_base_url);
  json.at("port").get_to(address.port);
}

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
