#pragma once

#include <optional>
#include <string>
#include <vector>

#include "state/state_error.hpp"
#include "vendor/vendor_error.hpp"

namespace tavrell_downloader::discovery {

// One order whose invoice action could not be read; discovery went on without it. Always an
// error wrapped for that order.
struct DiscoveryWarning {
  vendor::VendorError error;

  std::string message() const { return error.message(); }
};

// Why discovery stopped: a portal error, the invoice-link cache that could not be saved at
// the end, or both at a stop.
class DiscoveryFailure {
 public:
  enum class Kind { Vendor, CacheSave, VendorAndCacheSave };

  static DiscoveryFailure vendor(vendor::VendorError error) { return {std::move(error), std::nullopt}; }
  static DiscoveryFailure cache_save(state::StateError error) { return {std::nullopt, std::move(error)}; }
  static DiscoveryFailure vendor_and_cache_save(vendor::VendorError error, state::StateError save_error) {
    return {std::move(error), std::move(save_error)};
  }

  Kind kind() const;
  std::string message() const;

  // The portal error, for Vendor and VendorAndCacheSave.
  const vendor::VendorError* vendor_error() const { return vendor_ ? &*vendor_ : nullptr; }
  // The history error, for CacheSave and VendorAndCacheSave; it is then also the
  // underlying cause.
  const state::StateError* state_error() const { return state_ ? &*state_ : nullptr; }

  // The underlying cause of a Vendor failure: the failure of the one order that a wrapped
  // portal error names; nullptr for any other failure.
  const vendor::VendorError* underlying_vendor_error() const;

 private:
  DiscoveryFailure(std::optional<vendor::VendorError> vendor_error, std::optional<state::StateError> state_error)
      : vendor_(std::move(vendor_error)), state_(std::move(state_error)) {}

  std::optional<vendor::VendorError> vendor_;
  std::optional<state::StateError> state_;
};

// Discovery did not complete: nothing found is used. The warnings gathered before the stop
// are kept for the user.
struct DiscoveryError {
  std::vector<DiscoveryWarning> warnings;
  DiscoveryFailure failure;

  std::string message() const { return failure.message(); }
};

}  // namespace tavrell_downloader::discovery
