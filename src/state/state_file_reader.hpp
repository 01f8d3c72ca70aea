#pragma once

#include <expected>

#include "platform/readable_file.hpp"
#include "state/download_state.hpp"
#include "state/state_error.hpp"

namespace tavrell_downloader::state {

// Reads the whole history file strictly: an unknown member at any level, a member twice in
// the top-level object or in one record, a value of the wrong type, a date that is no real
// day, an empty file or anything after the top-level value is Malformed, as is a failure to
// read. Inside the two maps a repeated key keeps its last value.
[[nodiscard]] std::expected<DownloadState, StateError> read_state_file(platform::ReadableFile& file);

}  // namespace tavrell_downloader::state
