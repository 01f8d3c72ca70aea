#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "portal/test_portal.hpp"
#include "random_walk/portal_world.hpp"
#include "random_walk/walk_rules.hpp"
#include "random_walk/walk_steps.hpp"
#include "support/foreign_origin.hpp"
#include "support/program_sandbox.hpp"

namespace tavrell_downloader::random_walk {

// Where a walk runs the program: its folders as the program resolves them, the folder the
// password must never reach, and how a run starts there.
class ProgramSeat {
 public:
  virtual ~ProgramSeat() = default;
  virtual paths::AppPaths app_paths() const = 0;
  virtual std::filesystem::path private_root() const = 0;
  virtual test_support::ProgramRun start() const = 0;
};

// The test-portal build of this system's program, in a sandbox of its own.
class SandboxSeat final : public ProgramSeat {
 public:
  SandboxSeat(std::string program, const test_portal::TestPortal& portal);
  paths::AppPaths app_paths() const override { return sandbox_.app_paths(); }
  std::filesystem::path private_root() const override { return sandbox_.root(); }
  test_support::ProgramRun start() const override { return test_support::ProgramRun(program_, sandbox_); }

 private:
  std::string program_;
  test_support::ProgramSandbox sandbox_;
};

using SeatFactory = std::function<std::unique_ptr<ProgramSeat>(const test_portal::TestPortal&)>;

struct StepResult {
  std::string description;  // what the step did, in words
  std::vector<std::string> violations;
};

// One user's weeks with the program, compressed: a sandbox with its own files, the test
// portal with the walk's account, and the program (its test-portal build) started, used and
// ended on a pseudo-terminal as the steps say. After every step the judge looks at what
// the user would see.
class Walk {
 public:
  explicit Walk(const SeatFactory& seat);
  ~Walk();
  Walk(const Walk&) = delete;
  Walk& operator=(const Walk&) = delete;

  StepResult run(const Step& step);

 private:
  std::string portal_step(const Step& step);
  std::string user_step(const Step& step);
  void publish_model();
  std::string arm(const std::string& route, test_portal::Fault fault, test_portal::Trigger trigger,
                  bool changes_outcome, std::string description);
  // Faults wait for the next download command, so that no start's sign-in meets them.
  void switch_on_armed_faults();
  void disarm();
  std::string hostile_detail_page() const;

  test_support::ProgramRun& running();
  void start();
  void finish_run();
  bool menu_ready();
  // Waits until the menu is back and keeps what was shown since the last choice.
  bool wait_for_menu(std::chrono::milliseconds deadline = std::chrono::seconds(60));
  std::string download(std::string_view label, const DateSpan& span, std::optional<int> year, bool redownload);
  std::string redownload_or_not(const Step& step);
  std::string clear_history(const Step& step);
  std::string exit_program();
  std::string ctrl_c_at_prompt(const Step& step);
  std::string interrupt_transfer(const Step& step);
  std::string second_copy();
  void after_command();
  void expect_status(const test_support::ExitStatus& status, std::optional<int> code, std::optional<int> signal,
                     std::string_view what);
  void violation(std::string text) { violations_.push_back(std::move(text)); }

  std::string password_;
  test_portal::TestPortal portal_;
  // Another host on the portal's port and another port on its host, where nothing may go.
  test_support::ForeignOrigin other_host_;
  test_support::ForeignOrigin other_port_;
  PortalWorld world_;
  std::unique_ptr<ProgramSeat> seat_;
  Judge judge_;
  std::optional<test_support::ProgramRun> run_;
  std::string command_output_;   // what the last command showed before the menu came back
  std::string finished_output_;  // what the ended runs showed
  bool login_saved_ = false;
  struct ArmedFault {
    std::string route;
    test_portal::Fault fault;
    test_portal::Trigger trigger;
  };
  std::vector<ArmedFault> armed_;     // for the next download command
  bool outcome_fault_armed_ = false;  // the next command meets a portal that misbehaves
  bool session_expiry_armed_ = false;
  std::set<std::filesystem::path> left_by_kill_;
  StepFacts facts_;
  std::vector<std::string> violations_;
};

// Walks the steps of TVX_WALK_SEED (else `default_seed`, else a drawn seed; printed) for
// TVX_WALK_STEPS steps (else `default_steps`), judging after each; the first broken rule
// fails the test with the steps that led there and the line that replays them.
void walk_and_judge(const SeatFactory& seat, StepSet set, std::size_t default_steps,
                    std::optional<std::uint64_t> default_seed = std::nullopt);

}  // namespace tavrell_downloader::random_walk
