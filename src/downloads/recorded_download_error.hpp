#pragma once

#include <optional>
#include <string>
#include <variant>

#include "downloads/download_error.hpp"
#include "downloads/invoice_naming_warning.hpp"
#include "paths/path_error.hpp"
#include "state/state_error.hpp"

namespace tavrell_downloader::downloads {

// The failure of the whole pipeline for one invoice: its file could not be named or placed
// (Path), fetched or published (Download), or it was published but the history could not
// record it (State).
class RecordedDownloadError {
 public:
  enum class Kind { Path, Download, State };

  // The file is under its final name, but the history does not know it. The naming warning
  // of that download goes along, so that the user still learns which name was used.
  struct StateFailure {
    state::StateError error;
    std::optional<InvoiceNamingWarning> naming_warning;
  };

  RecordedDownloadError(paths::PathError error) : failure_(std::move(error)) {}  // NOLINT: TRY converts
  RecordedDownloadError(DownloadError error) : failure_(std::move(error)) {}     // NOLINT: TRY converts
  RecordedDownloadError(StateFailure failure) : failure_(std::move(failure)) {}  // NOLINT

  Kind kind() const { return static_cast<Kind>(failure_.index()); }
  // The message of the error it holds, unchanged.
  std::string message() const;

  // Each is nullptr unless the error is of that kind.
  const paths::PathError* path_error() const { return std::get_if<paths::PathError>(&failure_); }
  const DownloadError* download_error() const { return std::get_if<DownloadError>(&failure_); }
  const StateFailure* state_failure() const { return std::get_if<StateFailure>(&failure_); }

 private:
  // In the order of Kind.
  std::variant<paths::PathError, DownloadError, StateFailure> failure_;
};

}  // namespace tavrell_downloader::downloads
