#include "table/unattended_runs.hpp"

#include <stdexcept>

#include "credentials/keyring_credential_store.hpp"
#include "portal/sample_model.hpp"
#include "support/piped_run.hpp"
#include "support/program_sandbox.hpp"
#include "support/pty_driver.hpp"
#include "table/portal_process.hpp"

namespace tavrell_downloader::bench {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Milliseconds = std::chrono::duration<double, std::milli>;

constexpr std::string_view menu_help = "↑↓ to move, enter to select, type to filter";
constexpr std::string_view summary_end = "Discovery warnings: ";

Milliseconds unattended_run(const std::string& program, const test_support::ProgramSandbox& sandbox) {
  const auto start = Clock::now();
  const auto outcome = test_support::run_piped(program, {"--download-new", "--quiet"},
                                               sandbox.pty_options().environment, test_support::PipedInput::Closed);
  const Milliseconds wall = Clock::now() - start;
  if (!outcome.finished || outcome.code != 0) {
    throw std::runtime_error("the unattended run failed:\n" + outcome.output + outcome.error);
  }
  return wall;
}

Milliseconds interactive_run(const std::string& program, const test_support::ProgramSandbox& sandbox) {
  const auto start = Clock::now();
  auto process = test_support::PtyProcess::run_program(program, {}, sandbox.pty_options());
  if (!process.wait_for_text(menu_help, 30s)) throw std::runtime_error("no menu:\n" + process.output());
  process.send("Download new invoices");
  process.send(test_support::NamedKey::Enter);
  if (!process.wait_for_text(summary_end, 60s)) throw std::runtime_error("no summary:\n" + process.output());
  const Milliseconds wall = Clock::now() - start;
  process.send("Exit");
  process.send(test_support::NamedKey::Enter);
  (void)process.wait_for_exit(20s);
  return wall;
}

}  // namespace

NothingNewRuns measure_nothing_new_runs(const std::string& portal_program, const std::string& program,
                                        int orders_this_year, int runs, const std::filesystem::path& folder) {
  const PortalProcess portal(portal_program, {"--uniform", "--orders-this-year", std::to_string(orders_this_year)},
                             folder);
  const test_support::ProgramSandbox sandbox(portal.base_url(), portal.ca_file());
  credentials::KeyringCredentialStore store;
  if (!store.save({test_portal::sample_customer_number, test_portal::sample_password})) {
    throw std::runtime_error("the login could not be saved in the session's keyring");
  }
  // The first run saves everything; the measured ones find nothing new.
  (void)unattended_run(program, sandbox);
  NothingNewRuns figures;
  for (int run = 0; run < runs; ++run) {
    std::size_t before = portal.requests().size();
    figures.unattended.push_back(unattended_run(program, sandbox));
    figures.unattended_requests = portal.requests().size() - before;
    before = portal.requests().size();
    figures.interactive.push_back(interactive_run(program, sandbox));
    figures.interactive_requests = portal.requests().size() - before;
  }
  (void)store.remove();
  return figures;
}

}  // namespace tavrell_downloader::bench
