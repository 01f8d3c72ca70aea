#pragma once

#include <string>

namespace tavrell_downloader::platform {

// A fresh name for a temporary file: ".tmp" followed by six random letters or digits. The
// leading dot hides it from most file listings on POSIX.
std::string random_temporary_name();

}  // namespace tavrell_downloader::platform
