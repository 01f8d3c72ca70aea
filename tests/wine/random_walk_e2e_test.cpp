// A short random walk of the Windows program (its test-portal build) under wine, judged by
// the same model as the walk on Linux (tests/random_walk): the steps that mean the same on
// Windows, that is every portal change, the downloads, clearing the history, idling, exit,
// Ctrl+C at a prompt, a second copy and restarts. Signals and SIGKILL have no Windows
// meaning, and opening a folder would start wine's Explorer, so those steps are left out.
// The password check looks at the user's profile in the prefix: the Credential Manager
// keeps the login in the prefix's registry, outside it, where it belongs.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "random_walk/walk.hpp"
#include "wine/wine_prefix.hpp"

namespace tavrell_downloader::random_walk {
namespace {

namespace fs = std::filesystem;

// The Windows program in the run's wine prefix.
class WineSeat final : public ProgramSeat {
 public:
  WineSeat(std::string program, fs::path prefix, const test_portal::TestPortal& portal)
      : program_(std::move(program)), prefix_(std::move(prefix)), portal_url_(portal.base_url()) {}

  paths::AppPaths app_paths() const override {
    return paths::AppPaths(wine_prefix::data_dir(prefix_), wine_prefix::invoice_dir(prefix_));
  }
  fs::path private_root() const override { return wine_prefix::profile(prefix_); }
  test_support::ProgramRun start() const override {
    test_support::PtyOptions options;
    options.columns = 120;
    // No CA file: under wine 8 curl's Schannel fails every handshake that checks one, while
    // wine's own chain check accepts the portal's certificate unasked.
    options.environment = {{"TVX_TEST_PORTAL_URL", portal_url_},
                           {"TVX_TEST_PORTAL_CA", std::nullopt},
                           {"TVX_TEST_REQUEST_INTERVAL_MS", "0"}};
    return test_support::ProgramRun(wine_prefix::wine_run, {prefix_.string(), program_}, std::move(options));
  }

 private:
  std::string program_;
  fs::path prefix_;
  std::string portal_url_;
};

class WindowsRandomWalk : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto program = wine_prefix::environment_value("TVX_WINDOWS_PROGRAM");
    const auto prefix = wine_prefix::prefix_of_this_run();
    if (!program || !prefix) {
      GTEST_SKIP() << "TVX_WINDOWS_PROGRAM and WINEPREFIX are not set; this walk runs in the windows preset's ctest";
    }
    program_ = *program;
    prefix_ = *prefix;
    ASSERT_TRUE(wine_prefix::forget_program_state(prefix_)) << "the prefix's Downloads folder is a link out of it";
  }
  void TearDown() override {
    if (!prefix_.empty()) (void)wine_prefix::forget_program_state(prefix_);
  }

  std::string program_;
  fs::path prefix_;
};

// One fixed seed, so that the suite walks the same steps every time; TVX_WALK_SEED and
// TVX_WALK_STEPS walk others.
TEST_F(WindowsRandomWalk, ShortWalkKeepsTheModelTrue) {
  walk_and_judge(
      [&](const test_portal::TestPortal& portal) { return std::make_unique<WineSeat>(program_, prefix_, portal); },
      StepSet::Windows, 60, 1);
}

}  // namespace
}  // namespace tavrell_downloader::random_walk
