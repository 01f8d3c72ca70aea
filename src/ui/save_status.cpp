#include "ui/save_status.hpp"

#include "logging/panic.hpp"
#include "platform/standard_error.hpp"
#include "platform/standard_output.hpp"

namespace tavrell_downloader::ui {

std::string_view save_status_name(SaveStatus status) {
  switch (status) {
    case SaveStatus::AlreadySaved:
      return "AlreadySaved";
    case SaveStatus::Saved:
      return "Saved";
    case SaveStatus::SessionOnly:
      return "SessionOnly";
    case SaveStatus::Failed:
      return "Failed";
  }
  logging::panic("a save status is one of the declared statuses");
}

void print_save_status(SaveStatus status) {
  switch (status) {
    case SaveStatus::AlreadySaved:
      platform::write_standard_output_line("Login successful.");
      return;
    case SaveStatus::Saved:
      platform::write_standard_output_line("Login successful. Login details saved securely.");
      return;
    case SaveStatus::SessionOnly:
      platform::write_standard_output_line("Login successful for this session only.");
      return;
    case SaveStatus::Failed:
      platform::write_standard_error_line(
          "Login successful, but the login details could not be saved. They will not be "
          "remembered.");
      return;
  }
  logging::panic("a save status is one of the declared statuses");
}

}  // namespace tavrell_downloader::ui
