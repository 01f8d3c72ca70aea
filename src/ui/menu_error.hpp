#pragma once

#include <optional>
#include <string_view>
#include <system_error>

#include "credentials/credential_errors.hpp"
#include "paths/path_error.hpp"

namespace tavrell_downloader::ui {

// Why the menu ended with a failure, or why one of its folder actions failed.
class MenuError {
 public:
  enum class Kind {
    Interrupted,           // Ctrl+C at a menu prompt
    ReadChoice,            // the terminal could not be read
    Path,                  // the program's folders could not be resolved
    CreateDownloadFolder,
    OpenDownloadFolder,
    CreateLogFolder,
    OpenLogFolder,
    Logout,                // the saved login details could not be removed
  };

  static MenuError interrupted() { return MenuError(Kind::Interrupted); }
  static MenuError read_choice() { return MenuError(Kind::ReadChoice); }
  static MenuError path(paths::PathError error) { return MenuError(Kind::Path, error); }
  static MenuError logout(credentials::CredentialDeleteError error) { return MenuError(Kind::Logout, error); }
  // One of the four folder kinds, with the operating system's error.
  static MenuError folder(Kind kind, std::error_code cause) { return MenuError(kind, cause); }

  Kind kind() const { return kind_; }
  std::string_view message() const;
  // The operating system's error of a folder failure; empty otherwise.
  std::error_code cause() const { return cause_; }
  const paths::PathError* path_error() const { return path_error_ ? &*path_error_ : nullptr; }

 private:
  explicit MenuError(Kind kind) : kind_(kind) {}
  MenuError(Kind kind, std::error_code cause) : kind_(kind), cause_(cause) {}
  MenuError(Kind kind, paths::PathError error) : kind_(kind), path_error_(error) {}
  MenuError(Kind kind, credentials::CredentialDeleteError error) : kind_(kind), delete_error_(error) {}

  Kind kind_;
  std::error_code cause_;
  std::optional<paths::PathError> path_error_;
  std::optional<credentials::CredentialDeleteError> delete_error_;
};

}  // namespace tavrell_downloader::ui
