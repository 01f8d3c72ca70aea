#include "logging/health_writer.hpp"

#include "calendar/date.hpp"
#include "error/try.hpp"
#include "logging/day_file.hpp"
#include "logging/retention.hpp"
#include "logging/write_stderr.hpp"

namespace tavrell_downloader::logging {

HealthWriter::HealthWriter(std::filesystem::path directory, std::string current_date,
                           platform::AppendFile file, std::shared_ptr<std::atomic<bool>> failed,
                           Clock clock)
    : directory_(std::move(directory)),
      current_date_(std::move(current_date)),
      file_(std::move(file)),
      failed_(std::move(failed)),
      clock_(std::move(clock)) {}

std::expected<void, LoggingError> HealthWriter::write(std::string_view text) {
  TRY(switch_to_today());
  TRY(verify_current_file());
  if (auto written = file_.write_all(text); !written) {
    return std::unexpected(mark_failed(LoggingError{LoggingError::Kind::WriteLogFile, written.error()}));
  }
  return {};
}

bool HealthWriter::append_as_is(std::string_view text) noexcept { return file_.write_all(text).has_value(); }

// Nothing changes unless every step succeeds, so the next write tries the switch again.
std::expected<void, LoggingError> HealthWriter::switch_to_today() {
  const calendar::Date today = calendar::utc_date(clock_());
  std::string today_text = calendar::format_iso_date(today);
  if (today_text == current_date_) return {};

  if (auto retained = retain_application_logs(directory_, today); !retained) {
    return std::unexpected(mark_failed(LoggingError{LoggingError::Kind::RetainLogs, retained.error()}));
  }
  auto file = build_log_appender(directory_, today_text);
  if (!file) return std::unexpected(mark_failed(file.error()));
  file_ = std::move(*file);
  current_date_ = std::move(today_text);
  return {};
}

std::expected<void, LoggingError> HealthWriter::verify_current_file() {
  // Opening without creating tells whether the file we hold is still the one in the
  // folder; our own descriptor would happily keep writing into a deleted file.
  if (auto file = platform::AppendFile::open_existing(day_file_path(directory_, current_date_)); !file) {
    return std::unexpected(mark_failed(LoggingError{LoggingError::Kind::VerifyLogFile, file.error()}));
  }
  return {};
}

LoggingError HealthWriter::mark_failed(LoggingError error) {
  failed_->store(true);
  if (!warned_) {
    warned_ = true;
    write_stderr("Warning: application logging stopped working.");
  }
  return error;
}

class SharedWriter::Hold {
 public:
  explicit Hold(SharedWriter& writer)
      : writer_(writer), exceptions_at_entry_(std::uncaught_exceptions()) {
    writer_.owner_.store(std::this_thread::get_id());
  }
  Hold(const Hold&) = delete;
  Hold& operator=(const Hold&) = delete;
  ~Hold() {
    if (std::uncaught_exceptions() > exceptions_at_entry_) writer_.poisoned_ = true;
    writer_.owner_.store(std::thread::id{});
    writer_.mutex_.unlock();
  }

 private:
  SharedWriter& writer_;
  int exceptions_at_entry_;
};

std::expected<void, LoggingError> SharedWriter::write(std::string_view text) {
  mutex_.lock();
  const Hold hold{*this};
  if (poisoned_) return std::unexpected(LoggingError{LoggingError::Kind::LockPoisoned});
  return writer_.write(text);
}

std::expected<void, LoggingError> SharedWriter::flush() {
  mutex_.lock();
  const Hold hold{*this};
  if (poisoned_) return std::unexpected(LoggingError{LoggingError::Kind::LockPoisoned});
  return {};
}

bool SharedWriter::try_take() noexcept {
  return owner_.load() != std::this_thread::get_id() && mutex_.try_lock();
}

std::optional<std::expected<void, LoggingError>> SharedWriter::try_write(std::string_view text) noexcept {
  if (!try_take()) return std::nullopt;
  const Hold hold{*this};
  if (poisoned_) return std::nullopt;
  try {
    return writer_.write(text);
  } catch (...) {
    // Out of memory while failing already: the details are simply not written.
    poisoned_ = true;
    return std::unexpected(LoggingError{LoggingError::Kind::WriteLogFile});
  }
}

bool SharedWriter::try_append_as_is(std::string_view text) noexcept {
  if (!try_take()) return false;
  const Hold hold{*this};
  return !poisoned_ && writer_.append_as_is(text);
}

}  // namespace tavrell_downloader::logging
