#include "logging/logging_guard.hpp"

#include "calendar/date.hpp"
#include "error/try.hpp"
#include "logging/day_file.hpp"
#include "logging/dispatcher.hpp"
#include "logging/event.hpp"
#include "logging/line_format.hpp"
#include "logging/retention.hpp"
#include "logging/write_stderr.hpp"
#include "paths/app_paths.hpp"
#include "platform/directories.hpp"

namespace tavrell_downloader::logging {
namespace {

constexpr std::string_view log_target = "tavrell_downloader::logging";

// Formats every event into one line and hands it to the shared writer. Write errors are
// dropped here: the writer has already raised the one warning the user gets.
class LineDispatcher final : public Dispatcher {
 public:
  LineDispatcher(std::shared_ptr<SharedWriter> writer, Clock clock)
      : writer_(std::move(writer)), clock_(std::move(clock)) {}

  void dispatch(const Event& event) noexcept override {
    try {
      static_cast<void>(writer_->write(format_line(event, clock_())));
    } catch (...) {
      // Out of memory: the event is lost, the program goes on.
    }
  }

 private:
  std::shared_ptr<SharedWriter> writer_;
  Clock clock_;
};

LoggingGuard unavailable_logging() {
  write_stderr("Warning: application logging is unavailable.");
  return LoggingGuard{LogStatus::unavailable()};
}

}  // namespace

LoggingGuard::~LoggingGuard() {
  if (status_.writer) static_cast<void>(status_.available_directory());
}

std::optional<std::filesystem::path> LoggingGuard::log_directory() const {
  return status_.available_directory();
}

void LoggingGuard::record_failure(std::string_view operation) const {
  error(log_target, "operation failed", {{"operation", text(operation)}});
}

std::expected<LoggingGuard, LoggingError> init_in(const std::filesystem::path& directory, Clock clock) {
  if (auto created = platform::create_directory_tree(directory); !created) {
    return std::unexpected(LoggingError{LoggingError::Kind::CreateLogDirectory, created.error()});
  }
  const calendar::Date today = calendar::utc_date(clock());
  if (auto retained = retain_application_logs(directory, today); !retained) {
    return std::unexpected(LoggingError{LoggingError::Kind::RetainLogs, retained.error()});
  }
  std::string today_text = calendar::format_iso_date(today);
  TRY_ASSIGN(auto file, build_log_appender(directory, today_text));

  auto failed = std::make_shared<std::atomic<bool>>(false);
  auto writer = std::make_shared<SharedWriter>(
      HealthWriter{directory, std::move(today_text), std::move(file), failed, clock});
  TRY(install_dispatcher(std::make_unique<LineDispatcher>(writer, clock)));

  LogStatus status{directory, std::move(failed), std::move(writer)};
  LOG_STATUS.set(status);
  info(log_target, "application started", {{"version", text(TAVRELL_VERSION)}});
  return LoggingGuard{std::move(status)};
}

LoggingGuard init() {
  const auto data_dir = paths::AppPaths::discover_application_data();
  if (!data_dir) return unavailable_logging();
  return init_at(paths::AppPaths::log_dir_in(*data_dir));
}

LoggingGuard init_at(const std::filesystem::path& directory) {
  auto guard = init_in(directory);
  if (guard) return std::move(*guard);
  return unavailable_logging();
}

}  // namespace tavrell_downloader::logging
