#include "logging/safe_context.hpp"

#include "text/utf8.hpp"

namespace tavrell_downloader::logging {

std::string safe_context(std::string_view text) { return text::safe_display_text(text, 120); }

}  // namespace tavrell_downloader::logging
