#pragma once

#include <string_view>

namespace tavrell_downloader::invoice_number {

// The form of the portal's invoice numbers: two groups of ASCII digits joined by one hyphen
// ("12345-6"). The portal's suggested file names are read by it, and invoice files are named
// after it, so it also guarantees that a number holds nothing a file system gives a meaning.
bool is_valid(std::string_view text);

}  // namespace tavrell_downloader::invoice_number
