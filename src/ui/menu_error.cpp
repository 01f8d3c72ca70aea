#include "ui/menu_error.hpp"

#include "logging/panic.hpp"

namespace tavrell_downloader::ui {

std::string_view MenuError::message() const {
  switch (kind_) {
    case Kind::Interrupted:
      return "Operation interrupted.";
    case Kind::ReadChoice:
      return "Could not read a menu choice from the terminal.";
    case Kind::Path:
      return path_error_->message();
    case Kind::CreateDownloadFolder:
      return "Could not create the invoice download folder.";
    case Kind::OpenDownloadFolder:
      return "Could not open the invoice download folder.";
    case Kind::CreateLogFolder:
      return "Could not create the application log folder.";
    case Kind::OpenLogFolder:
      return "Could not open the application log folder.";
    case Kind::Logout:
      return delete_error_->message();
  }
  logging::panic("a menu error has one of its declared kinds");
}

}  // namespace tavrell_downloader::ui
