#include "state/state_error.hpp"

namespace tavrell_downloader::state {

std::string_view StateError::message() const {
  switch (kind_) {
    case Kind::Inspect:
      return "Could not inspect the download history file.";
    case Kind::Read:
      return "Could not read the download history file.";
    case Kind::Malformed:
      return "The download history file is malformed or has an unsupported schema.";
    case Kind::CreateDirectory:
      return "Could not create the application data directory.";
    case Kind::CreateTemporaryFile:
      return "Could not create a temporary download history file.";
    case Kind::Serialize:
      return "Could not serialize the download history.";
    case Kind::Write:
      return "Could not write the download history.";
    case Kind::Publish:
      return "Could not publish the download history file.";
  }
  return {};
}

}  // namespace tavrell_downloader::state
