#include "logging/log_status.hpp"

namespace tavrell_downloader::logging {

LogStatusSlot LOG_STATUS;

LogStatus LogStatus::unavailable() {
  return LogStatus{std::nullopt, std::make_shared<std::atomic<bool>>(true), nullptr};
}

std::optional<std::filesystem::path> LogStatus::available_directory() const {
  if (writer && !writer->flush()) failed->store(true);
  if (failed->load()) return std::nullopt;
  return directory;
}

bool LogStatusSlot::set(LogStatus status) {
  auto owned = std::make_unique<const LogStatus>(std::move(status));
  const LogStatus* expected = nullptr;
  if (!status_.compare_exchange_strong(expected, owned.get(), std::memory_order_acq_rel)) return false;
  // Kept for the rest of the process, like the dispatcher that writes through it.
  static_cast<void>(owned.release());
  return true;
}

std::optional<std::filesystem::path> available_log_directory() {
  const LogStatus* status = LOG_STATUS.get();
  if (status == nullptr) return std::nullopt;
  return status->available_directory();
}

}  // namespace tavrell_downloader::logging
