#pragma once

#include <string>
#include <string_view>

namespace tavrell_downloader::platform {

// A fresh name for a temporary file: ".tmp" followed by six random letters or digits. The
// leading dot hides it from most file listings on POSIX.
std::string random_temporary_name();

// Whether `name` has exactly that form, and so may be a temporary file of ours.
bool is_temporary_name(std::string_view name);

}  // namespace tavrell_downloader::platform
