#include "support/wine.hpp"

namespace tavrell_downloader::testing {

bool running_under_wine() { return false; }

}  // namespace tavrell_downloader::testing
