#include "platform/linux/glib_log_route.hpp"

#include <gtest/gtest.h>

#include <glib.h>
#include <unistd.h>

#include "logging/logging_guard.hpp"
#include "support/child_process.hpp"
#include "support/file_text.hpp"
#include "support/temp_dir.hpp"

// Logging is set up once per process, so each run happens in a child of its own.
namespace tavrell_downloader::platform {
namespace {

// What GLib and libsecret say lands in the log with its domain and level, and nothing of it
// on the terminal; their debug chatter is dropped as GLib itself drops it.
TEST(GlibLogRoute, LibraryMessagesGoToTheLogNotTheTerminal) {
  testing::TempDir root;
  const auto folder = root.path() / "logs";
  const auto outcome = testing::run_in_child([&] {
    auto guard = logging::init_in(folder, [] { return std::chrono::system_clock::now(); });
    if (!guard) ::_exit(100);
    route_glib_log_to_application_log();
    g_log("GLib-GIO", G_LOG_LEVEL_WARNING, "no session bus: %s", "autolaunch\nfailed");
    g_log("libsecret", G_LOG_LEVEL_CRITICAL, "assertion failed");
    g_log("libsecret", G_LOG_LEVEL_DEBUG, "looking up the default collection");
    ::_exit(0);
  });
  EXPECT_EQ(outcome.exit_code, 0);
  EXPECT_EQ(outcome.standard_error, "");
  const std::string log = testing::read_all_files_below(folder);
  EXPECT_TRUE(log.contains(" WARN tavrell_downloader::platform: library message domain=\"GLib-GIO\" level=WARNING "
                           "message=\"no session bus: autolaunch\uFFFDfailed\"\n"))
      << log;
  EXPECT_TRUE(log.contains("ERROR tavrell_downloader::platform: library message domain=\"libsecret\" level=CRITICAL "
                           "message=\"assertion failed\"\n"))
      << log;
  EXPECT_FALSE(log.contains("default collection")) << log;
}

}  // namespace
}  // namespace tavrell_downloader::platform
