#include "downloads/recorded_download_error.hpp"

namespace tavrell_downloader::downloads {

std::string RecordedDownloadError::message() const {
  switch (kind()) {
    case Kind::Path: return std::string{path_error()->message()};
    case Kind::Download: return download_error()->message();
    case Kind::State: return std::string{state_failure()->error.message()};
  }
  return {};
}

}  // namespace tavrell_downloader::downloads
