#pragma once

#include <expected>

#include "platform/temporary_file.hpp"
#include "state/download_state.hpp"
#include "state/state_error.hpp"

namespace tavrell_downloader::state {

// Writes the history in its fixed layout: members in a fixed order, maps in key order, one
// member or element per line indented by two spaces per level, "{}" and "[]" for empty ones,
// non-ASCII characters as UTF-8, a final line feed. Producing the document fails with
// Serialize (a text that is not valid UTF-8, or a write failure on the way); the final line
// feed and the last flush fail with Write. The file is not synced or closed here.
[[nodiscard]] std::expected<void, StateError> write_state_file(platform::TemporaryFile& file,
                                                               const DownloadState& state);

}  // namespace tavrell_downloader::state
