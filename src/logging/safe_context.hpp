#pragma once

#include <string>
#include <string_view>

namespace tavrell_downloader::logging {

// The log-safe form of a text from outside (portal texts, invoice ids, order numbers): its
// first 120 characters, control and bidirectional format characters replaced by U+FFFD, "…"
// appended when cut.
std::string safe_context(std::string_view text);

}  // namespace tavrell_downloader::logging
