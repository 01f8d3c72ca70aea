#include "discovery/discovery_error.hpp"

#include <fmt/format.h>

namespace tavrell_downloader::discovery {

DiscoveryFailure::Kind DiscoveryFailure::kind() const {
  if (!state_) return Kind::Vendor;
  return vendor_ ? Kind::VendorAndCacheSave : Kind::CacheSave;
}

std::string DiscoveryFailure::message() const {
  switch (kind()) {
    case Kind::Vendor: return vendor_->message();
    case Kind::CacheSave:
      return fmt::format("Could not save the discovered invoice links: {}", state_->message());
    case Kind::VendorAndCacheSave:
      return fmt::format(
          "Invoice discovery failed ({}), and the updated invoice-link cache could not be saved: {}",
          vendor_->message(), state_->message());
  }
  return {};
}

const vendor::VendorError* DiscoveryFailure::underlying_vendor_error() const {
  if (kind() != Kind::Vendor) return nullptr;
  return vendor_->cause();
}

}  // namespace tavrell_downloader::discovery
