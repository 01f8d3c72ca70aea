#pragma once

#include <string_view>
#include <system_error>

namespace tavrell_downloader::paths {

// The failure of resolving the program's folders or of building an invoice's file name.
// The message is what the user is shown; an OS cause travels beside it, never inside it.
class PathError {
 public:
  enum class Kind {
    ApplicationDataUnavailable,
    UserDirectoriesUnavailable,
    DownloadsUnavailable,
    EmptyInvoiceId,
    InvoiceIdTooLong,
    InvalidInvoiceNumber,
    InvoiceNumberTooLong,
    CreateInvoiceDirectory,
  };

  explicit PathError(Kind kind, std::error_code cause = {}) : kind_(kind), cause_(cause) {}

  Kind kind() const { return kind_; }
  std::string_view message() const;
  // The OS error of a failed folder creation; empty for every other kind.
  std::error_code cause() const { return cause_; }

  friend bool operator==(const PathError&, const PathError&) = default;

 private:
  Kind kind_;
  std::error_code cause_;
};

}  // namespace tavrell_downloader::paths
