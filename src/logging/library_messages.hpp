#pragma once

#include "platform/library_messages.hpp"

namespace tavrell_downloader::logging {

// Writes what a system library said to the log, with its domain and level; its text is
// treated like any other outside text.
void record_library_message(const platform::LibraryMessage& message);

}  // namespace tavrell_downloader::logging
