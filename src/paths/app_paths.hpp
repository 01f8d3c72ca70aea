#pragma once

#include <expected>
#include <filesystem>
#include <string_view>

#include "calendar/date.hpp"
#include "paths/path_error.hpp"

namespace tavrell_downloader::paths {

// The program's two folders: its private data folder (history file, logs) and the root of
// the downloaded invoices (one folder per year). Resolved once; every other path is derived
// on demand, and nothing here creates a folder except the invoice year folder.
class AppPaths {
 public:
  AppPaths(std::filesystem::path data_dir, std::filesystem::path invoice_dir)
      : data_dir_(std::move(data_dir)), invoice_dir_(std::move(invoice_dir)) {}

  // Asks the operating system for both folders.
  [[nodiscard]] static std::expected<AppPaths, PathError> discover();
  // The data folder alone, for logging, which must work even without a Downloads folder.
  [[nodiscard]] static std::expected<std::filesystem::path, PathError> discover_application_data();

  const std::filesystem::path& data_dir() const { return data_dir_; }
  const std::filesystem::path& invoice_dir() const { return invoice_dir_; }

  std::filesystem::path state_file() const { return data_dir_ / "state.json"; }
  std::filesystem::path log_dir() const { return log_dir_in(data_dir_); }
  // The log folder of an application data folder, for logging, which starts before the
  // other folders are resolved.
  static std::filesystem::path log_dir_in(const std::filesystem::path& data_dir) {
    return data_dir / "logs";
  }

  // The folder of one year's invoices below invoice_dir.
  std::filesystem::path invoice_year_directory(std::chrono::year year) const;
  // The folder of the invoices of `order_date`'s year below invoice_dir, created with its
  // parents if missing.
  [[nodiscard]] std::expected<std::filesystem::path, PathError> prepare_invoice_year_directory(
      calendar::Date order_date) const;

  // "{year}/{date}_{invoice_number}.pdf" for a number of the form digits-hyphen-digits.
  [[nodiscard]] static std::expected<std::filesystem::path, PathError> numbered_invoice_relative_path(
      calendar::Date order_date, std::string_view invoice_number);

  // "{year}/{date}_invoice-{escaped id}.pdf", for when no usable invoice number came with the
  // file. The escaping keeps a-z, 0-9 and "-" and writes every other byte as "~XX", so the
  // name is portable and two ids that differ only in letter case never collide on a
  // case-insensitive file system.
  [[nodiscard]] static std::expected<std::filesystem::path, PathError> fallback_invoice_relative_path(
      calendar::Date order_date, std::string_view invoice_id);

  friend bool operator==(const AppPaths&, const AppPaths&) = default;

 private:
  std::filesystem::path data_dir_;
  std::filesystem::path invoice_dir_;
};

}  // namespace tavrell_downloader::paths
