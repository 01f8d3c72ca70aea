#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "portal/faults.hpp"
#include "portal/model.hpp"
#include "portal/portal_options.hpp"
#include "portal/request_log.hpp"

// What the portal service and its clients exchange: the portal's model, its options, fault
// rules and recorded requests, as CBOR. CBOR rather than JSON text, because bodies, targets
// and model texts may hold any bytes, and must arrive as they were sent.
namespace tavrell_downloader::test_portal::wire {

// One fault rule as Faults::add takes it.
struct FaultRule {
  std::string route;
  Fault fault;
  Trigger trigger;
};

// What the service needs to start a portal.
struct NewPortal {
  Model model;
  PortalOptions options;
};

// Where the service serves a portal it made, and the number that names it to the service.
struct PortalAddress {
  std::int64_t id = 0;
  std::string base_url;
  std::string other_host_base_url;
  int port = 0;
};

// Decoding throws std::runtime_error on anything that is not what the encoder wrote.
std::string encode(const Model& model);
Model decode_model(std::string_view bytes);

std::string encode(const NewPortal& portal);
NewPortal decode_new_portal(std::string_view bytes);

std::string encode(const FaultRule& rule);
FaultRule decode_fault_rule(std::string_view bytes);

// Arrival times travel as nanoseconds of the sender's steady clock.
std::string encode(const std::vector<RecordedRequest>& requests);
std::vector<RecordedRequest> decode_requests(std::string_view bytes);

std::string encode(const PortalAddress& address);
PortalAddress decode_address(std::string_view bytes);

std::string encode_number(std::int64_t number);
std::int64_t decode_number(std::string_view bytes);

}  // namespace tavrell_downloader::test_portal::wire
