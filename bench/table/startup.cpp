#include "table/startup.hpp"

#include <cstdlib>
#include <stdexcept>

#include "support/pty_driver.hpp"
#include "support/temp_dir.hpp"

namespace tavrell_downloader::bench {
namespace {

using namespace std::chrono_literals;
using test_support::PtyProcess;

constexpr std::string_view first_prompt = "Customer number or email:";

test_support::PtyOptions sandboxed(const testing::TempDir& sandbox) {
  test_support::PtyOptions options;
  options.columns = 100;
  options.environment = {
      {"HOME", (sandbox / "home").string()},
      {"XDG_DATA_HOME", (sandbox / "data").string()},
      {"XDG_CONFIG_HOME", (sandbox / "config").string()},
      // Never contacted before the prompt: without a saved login the program asks first.
      {"TVX_TEST_PORTAL_URL", "https://localhost:9/"},
      {"DISPLAY", std::nullopt},
  };
  return options;
}

}  // namespace

std::vector<std::chrono::duration<double, std::milli>> measure_startup(const std::string& program, int runs) {
  std::vector<std::chrono::duration<double, std::milli>> samples;
  for (int run = 0; run < runs; ++run) {
    const testing::TempDir sandbox;
    const auto start = std::chrono::steady_clock::now();
    auto process = PtyProcess::run_program(program, {}, sandboxed(sandbox));
    if (!process.wait_for_text(first_prompt, 20s)) {
      throw std::runtime_error("the program never asked for the login:\n" + process.output());
    }
    samples.emplace_back(std::chrono::steady_clock::now() - start);
    process.send(test_support::NamedKey::CtrlC);
    (void)process.wait_for_exit(5s);
  }
  return samples;
}

}  // namespace tavrell_downloader::bench
