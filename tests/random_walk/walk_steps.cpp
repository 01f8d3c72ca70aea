#include "random_walk/walk_steps.hpp"

#include <array>
#include <random>
#include <utility>

namespace tavrell_downloader::random_walk {
namespace {

struct Weighted {
  StepKind kind;
  unsigned weight;
  bool on_windows;  // the Windows program's walk draws it too
};

// Steps that end the program are rare and idle spells common, so that one run of the
// program sees many commands after the portal closed the idle connection, as a user's long
// session does: a fault that shows only after the fifth such reconnect lives there.
constexpr std::array<Weighted, 21> weights = {{
    {StepKind::AddOrder, 9, true},
    {StepKind::FinalizeInvoice, 4, true},
    {StepKind::RegenerateInvoice, 4, true},
    {StepKind::CollidingInvoice, 4, true},
    {StepKind::Repaginate, 2, true},
    {StepKind::BreakDetailPage, 2, true},
    {StepKind::HostileDetailPage, 1, true},
    {StepKind::SlowTransfer, 2, true},
    {StepKind::CutTransfer, 3, true},
    {StepKind::ExpireSession, 1, true},
    {StepKind::DownloadNew, 14, true},
    {StepKind::DownloadYear, 5, true},
    {StepKind::RedownloadYear, 7, true},
    {StepKind::ClearHistory, 5, true},
    {StepKind::OpenFolder, 1, false},
    {StepKind::Idle, 12, true},
    {StepKind::Exit, 1, true},
    {StepKind::CtrlCAtPrompt, 1, true},
    {StepKind::InterruptTransfer, 3, false},
    {StepKind::SecondCopy, 1, true},
    {StepKind::Restart, 1, true},
}};

StepKind draw_kind(std::mt19937_64& random, StepSet set) {
  unsigned total = 0;
  for (const Weighted& entry : weights) {
    if (set == StepSet::All || entry.on_windows) total += entry.weight;
  }
  // Plain modulo rather than a distribution, whose results the standard leaves to each
  // library: a seed must replay the same walk wherever the driver was built.
  unsigned ticket = static_cast<unsigned>(random() % total);
  for (const Weighted& entry : weights) {
    if (set == StepSet::Windows && !entry.on_windows) continue;
    if (ticket < entry.weight) return entry.kind;
    ticket -= entry.weight;
  }
  return StepKind::DownloadNew;
}

}  // namespace

std::vector<Step> plan_walk(std::uint64_t seed, std::size_t steps, StepSet set) {
  std::mt19937_64 random(seed);
  std::vector<Step> plan;
  plan.reserve(steps);
  for (std::size_t index = 0; index < steps; ++index) {
    const StepKind kind = draw_kind(random, set);
    const auto pick = static_cast<std::uint32_t>(random());
    const auto variant = static_cast<std::uint32_t>(random());
    plan.push_back({kind, pick, variant});
  }
  return plan;
}

std::string kind_name(StepKind kind) {
  switch (kind) {
    case StepKind::AddOrder: return "add order";
    case StepKind::FinalizeInvoice: return "final invoice appears";
    case StepKind::RegenerateInvoice: return "invoice regenerated";
    case StepKind::CollidingInvoice: return "colliding invoice";
    case StepKind::Repaginate: return "repaginate";
    case StepKind::BreakDetailPage: return "detail page breaks";
    case StepKind::HostileDetailPage: return "detail page turns hostile";
    case StepKind::SlowTransfer: return "slow transfer";
    case StepKind::CutTransfer: return "transfer cut";
    case StepKind::ExpireSession: return "session expires";
    case StepKind::DownloadNew: return "download new";
    case StepKind::DownloadYear: return "download a year";
    case StepKind::RedownloadYear: return "redownload a year";
    case StepKind::ClearHistory: return "clear history";
    case StepKind::OpenFolder: return "open folder";
    case StepKind::Idle: return "idle at the menu";
    case StepKind::Exit: return "exit";
    case StepKind::CtrlCAtPrompt: return "Ctrl+C at a prompt";
    case StepKind::InterruptTransfer: return "interrupt a transfer";
    case StepKind::SecondCopy: return "second copy";
    case StepKind::Restart: return "restart";
  }
  return "unknown step";
}

}  // namespace tavrell_downloader::random_walk
