#include "logging/event.hpp"

#include <atomic>
#include <memory>

#include "logging/dispatcher.hpp"

namespace tavrell_downloader::logging {
namespace {

constexpr std::string_view program_target = "tavrell_downloader";

// Set once and never freed: events logged while the process winds down, after every
// owner of the logging is gone, still find a living dispatcher.
std::atomic<Dispatcher*> installed_dispatcher{nullptr};

}  // namespace

bool application_target(std::string_view target) {
  if (!target.starts_with(program_target)) return false;
  target.remove_prefix(program_target.size());
  return target.empty() || target.starts_with("::");
}

std::expected<void, LoggingError> install_dispatcher(std::unique_ptr<Dispatcher> dispatcher) {
  Dispatcher* expected = nullptr;
  if (!installed_dispatcher.compare_exchange_strong(expected, dispatcher.get())) {
    return std::unexpected(LoggingError{LoggingError::Kind::SubscriberAlreadyInstalled});
  }
  static_cast<void>(dispatcher.release());  // now owned by the process
  return {};
}

void emit(Level level, std::string_view target, std::string_view message,
          std::initializer_list<Field> fields) noexcept {
  // The filter comes before anything else, so a dropped event costs one comparison.
  if (!application_target(target)) return;
  Dispatcher* dispatcher = installed_dispatcher.load(std::memory_order_acquire);
  if (dispatcher == nullptr) return;
  dispatcher->dispatch(Event{level, target, message, fields});
}

}  // namespace tavrell_downloader::logging
