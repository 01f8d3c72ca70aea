#include "crash_test/crash_point.hpp"

namespace tavrell_downloader::crash_test::detail {

constinit CrashPointAction armed_action = nullptr;

}  // namespace tavrell_downloader::crash_test::detail
