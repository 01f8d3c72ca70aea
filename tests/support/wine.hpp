#pragma once

namespace tavrell_downloader::testing {

// Whether this Windows program runs under wine rather than Windows (always false elsewhere).
// Only for what wine does not do as Windows does, each use saying what.
bool running_under_wine();

}  // namespace tavrell_downloader::testing
