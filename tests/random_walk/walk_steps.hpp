#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The steps of a random walk: what the portal changes and what the user does. A walk's steps
// are drawn from its seed alone, before it starts, so that the same seed and step count give
// the same walk; a step's numbers pick its target (an order, a year) only when it runs, from
// whatever the walk has built by then.
namespace tavrell_downloader::random_walk {

enum class StepKind {
  // The portal's side.
  AddOrder,           // an order appears: today, earlier this year, at the year boundary, years back
  FinalizeInvoice,    // an order that had only a preliminary invoice, or none, gets its final one
  RegenerateInvoice,  // the portal serves new bytes for an invoice it served before
  CollidingInvoice,   // a new order on an invoice's date whose invoice carries the same number
  Repaginate,         // the overview shows another number of orders per page
  BreakDetailPage,    // one detail page answers with an error, for the next command
  HostileDetailPage,  // one detail page links to other sites, for the next command
  SlowTransfer,       // the next invoice arrives in small pieces
  CutTransfer,        // the next invoice's body is truncated or reset
  ExpireSession,      // the portal forgets the session during the next command
  // The user's side.
  DownloadNew,
  DownloadYear,
  RedownloadYear,  // answered yes or no
  ClearHistory,    // answered yes or no
  OpenFolder,      // the invoice folder or the log folder
  Idle,            // sits at the menu longer than the portal keeps a connection, then downloads new; 1-3 times
  Exit,
  CtrlCAtPrompt,      // at the menu or at the year question
  InterruptTransfer,  // Ctrl+C, SIGTERM, SIGHUP or SIGKILL while an invoice arrives
  SecondCopy,         // starts another copy while one runs
  Restart,
};

struct Step {
  StepKind kind;
  std::uint32_t pick = 0;     // chooses the step's target when it runs
  std::uint32_t variant = 0;  // chooses between the step's forms (yes or no, which signal, …)
};

// The kinds a walk of the Windows program may draw: those that mean the same there.
enum class StepSet { All, Windows };

std::vector<Step> plan_walk(std::uint64_t seed, std::size_t steps, StepSet set = StepSet::All);

std::string kind_name(StepKind kind);

}  // namespace tavrell_downloader::random_walk
