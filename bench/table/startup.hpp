#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace tavrell_downloader::bench {

// From process start to the first prompt drawn on a pseudo-terminal, one sample per run of
// `program` (the test-portal build) with a fresh HOME and XDG folders and no saved login:
// logging set up, the keyring asked, the login prompt shown.
std::vector<std::chrono::duration<double, std::milli>> measure_startup(const std::string& program, int runs);

}  // namespace tavrell_downloader::bench
