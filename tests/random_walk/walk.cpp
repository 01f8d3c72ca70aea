/*
 * Plays a planned list of steps against the program and the test portal, and reports the first
 * step that breaks a rule. walk_and_judge hands each step to Walk::run, which observes the
 * folders, lets portal_step or user_step act, observes again and has judge_ compare both with
 * world_. Portal steps change world_ and publish it, or arm a fault that waits for the next
 * command that transfers invoices. run_ is empty while no program runs; running() starts one when
 * a step needs it, and finish_run() has to follow each end so that its output is kept. Helpers
 * report through violations_, which run() collects last.
 */
#include "random_walk/walk.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <random>

#include "portal/pages.hpp"
#include "portal/served_portal.hpp"
#include "support/file_text.hpp"

// Faults are written as designated initializers that name only the switches a step turns on.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace tavrell_downloader::random_walk {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test_portal::Fault;
using test_portal::Trigger;

constexpr std::string_view customer_number = "100200";
constexpr std::string_view menu_question = "What would you like to do?";
// Marks the end of a drawn menu: menu_ready and wait_for_menu both find the menu by this line, so
// it has to match the program's text exactly.
constexpr std::string_view menu_help = "↑↓ to move, enter to select, type to filter";
constexpr std::string_view already_running = "Another copy of tvx-invoice-downloader is already running.";
constexpr std::string_view window_stays_open = "Press Enter to close this window.";
constexpr const char* invoice_route = "/auftrag_rechnung.htm";
constexpr const char* detail_route = "/konto_tracking_detail.htm";
// The portal closes a connection idle this long; the idle step waits until it has.
constexpr int keep_alive_seconds = 1;
// Pieces of an invoice body sent slowly enough that an interruption meets the transfer.
const Fault slow_body{.chunk_delay = 10ms, .chunk_size = 256};

calendar::Date january_first(int year) { return std::chrono::year{year} / std::chrono::January / 1; }
calendar::Date december_last(int year) { return std::chrono::year{year} / std::chrono::December / 31; }

// What the walk puts below the invoice folder before the program first runs: a user's notes,
// an invoice of their own in a year folder, and names that look like the program's temporary
// files but are not (too long, or a folder), which must all stay as they are.
test_support::FolderTree plant_users_files(const fs::path& invoice_dir, int year) {
  const fs::path year_folder = invoice_dir / std::to_string(year);
  fs::create_directories(year_folder / ".tmpAb12Cd");
  testing::write_file_text(invoice_dir / "Notizen.txt", "the user's notes");
  testing::write_file_text(year_folder / "eigene-Rechnung.pdf", "%PDF-1.4 the user's own invoice");
  testing::write_file_text(year_folder / ".tmpAb12Cd7", "not the program's");
  // Read only after everything is planted, as this listing is the judge's starting point for the
  // user's own files.
  return test_support::read_folder_tree(invoice_dir);
}

// By name alone: it is asked again and again while an invoice arrives.
std::set<fs::path> program_temporaries(const paths::AppPaths& paths) {
  std::set<fs::path> found;
  for (const fs::path& folder : {paths.invoice_dir(), paths.data_dir()}) {
    // Errors are collected instead of thrown, because a folder may not exist yet and the running
    // program may remove files during the listing.
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(folder, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error)) {
      // The check for a regular file keeps out the planted folder .tmpAb12Cd, whose name alone
      // would pass.
      if (it->is_regular_file(error) && is_program_temporary(it->path())) found.insert(it->path());
    }
  }
  return found;
}

// sigabbrev_np gives the name without its prefix, so SIGTERM arrives as "TERM".
std::string signal_name(int signal) { return fmt::format("SIG{}", sigabbrev_np(signal)); }

// A variable set to an empty text counts as unset; one that does not begin with a number makes
// std::stoull throw.
std::uint64_t number_from_environment(const char* name, std::uint64_t otherwise) {
  const char* value = std::getenv(name);
  return value == nullptr || *value == '\0' ? otherwise : std::stoull(value);
}

}  // namespace

SandboxSeat::SandboxSeat(std::string program, const test_portal::TestPortal& portal)
    : program_(std::move(program)), sandbox_(portal.base_url(), test_portal::TestPortal::ca_file()) {
  sandbox_.set_environment("TVX_TEST_REQUEST_INTERVAL_MS", "0");
}

// Members are initialized in the order the class declares them, and several lean on earlier ones:
// other_host_ and seat_ need portal_, and judge_ needs seat_ and world_. other_host_ shares the
// portal's port on another address, and other_port_ shares the address on another port, so each
// differs from the portal in one respect only.
Walk::Walk(const SeatFactory& seat)
    : password_(test_support::canary_password()),
      portal_(test_portal::Model{}, test_portal::PortalOptions{.https = true, .keep_alive_seconds = keep_alive_seconds}),
      other_host_("127.0.0.2", portal_.port()),
      other_port_("127.0.0.1"),
      world_(calendar::today_local(), std::string(customer_number), password_),
      seat_(seat(portal_)),
      judge_(seat_->app_paths(), seat_->private_root(), password_,
             plant_users_files(seat_->app_paths().invoice_dir(), static_cast<int>(world_.today().year()))) {
  // The account a walk starts with: final invoices today, on both sides of the year boundary
  // and years back, one order with only a preliminary invoice and one with none.
  for (const std::uint32_t variant : {0u, 2u, 3u, 5u, 4u + 8u * 6u, 1u + 8u * 8u}) world_.add_order(variant * 7919u, variant);
  // Until this call the portal serves the empty model it was created with.
  publish_model();
}

// A walk that stops early may leave the program at a prompt; it is ended here, and waited for,
// before the members it uses go away.
Walk::~Walk() {
  if (run_) {
    run_->process().send(test_support::NamedKey::CtrlC);
    (void)run_->process().wait_for_exit();
  }
}

StepResult Walk::run(const Step& step) {
  const Observation before = observe(seat_->app_paths());
  // Starts each step with fresh facts, except for what a kill in an earlier step left behind,
  // which stays tolerable until a start has cleared it.
  facts_ = StepFacts{.left_by_kill = left_by_kill_};
  violations_.clear();
  // Relies on the order of StepKind: the portal's steps come first and ExpireSession is the last
  // of them. A new portal step has to be placed before it, or it would be sent to user_step.
  const bool portal_side = step.kind <= StepKind::ExpireSession;
  StepResult result{kind_name(step.kind) + ": " + (portal_side ? portal_step(step) : user_step(step)), {}};
  // The terminal helpers report a missing text as a test failure, which would not stop the walk by
  // itself; as a violation it does.
  if (::testing::Test::HasFailure()) violation("the program did not show what a user expects (see the failure above)");
  const Observation after = observe(seat_->app_paths());
  // The judge gets the terminal output of the whole walk, ended runs included, and not just that
  // of this step.
  result.violations = judge_.judge(world_, before, after, facts_, finished_output_ + (run_ ? run_->text() : ""));
  if (other_host_.connection_count() + other_port_.connection_count() > 0) {
    violation("a request left the portal's origin");
  }
  // Comes last so that the violations noted by the step and the one just above are both included.
  std::ranges::move(violations_, std::back_inserter(result.violations));
  return result;
}

void Walk::publish_model() {
  portal_.modify_model([&](test_portal::Model& model) { model = world_.model(); });
}

// Changes to the world leave the switch and are published at the end; faults return early because
// they leave the model as it is.
std::string Walk::portal_step(const Step& step) {
  using test_portal::BodyCut;
  std::string change;
  switch (step.kind) {
    case StepKind::AddOrder: change = world_.add_order(step.pick, step.variant); break;
    case StepKind::FinalizeInvoice: change = world_.finalize_invoice(step.pick); break;
    case StepKind::RegenerateInvoice: change = world_.regenerate_invoice(step.pick); break;
    case StepKind::CollidingInvoice: change = world_.add_colliding_invoice(step.pick); break;
    case StepKind::Repaginate: change = world_.repaginate(step.pick); break;
    case StepKind::BreakDetailPage:
      // Variants 0 to 3 give the statuses 500 to 503, and higher ones repeat them.
      return arm(detail_route, Fault{.status = 500 + static_cast<int>(step.variant % 4)}, Trigger::only(1), true,
                 "the next detail page answers with an error");
    case StepKind::HostileDetailPage:
      return arm(detail_route, Fault{.body = hostile_detail_page()}, Trigger::only(1), true,
                 "the next detail page links to other sites");
    case StepKind::SlowTransfer:
      // Slow bodies still arrive whole, so the counts stay predictable and the next command is
      // judged as usual.
      return arm(invoice_route, slow_body, Trigger::every(), false, "invoices arrive slowly");
    case StepKind::CutTransfer: {
      const auto kind = step.variant % 2 == 0 ? BodyCut::Kind::Truncate : BodyCut::Kind::Reset;
      // Between 0 and 1499 bytes, while invoice sizes start at 2'000, so the cut falls inside the
      // body.
      const std::size_t after = step.pick % 1500;
      return arm(invoice_route, Fault{.body_cut = BodyCut{kind, after}}, Trigger::only(1), true,
                 fmt::format("the next invoice is {} after {} bytes", kind == BodyCut::Kind::Truncate ? "cut" : "reset", after));
    }
    case StepKind::ExpireSession: {
      const std::size_t nth = 1 + step.pick % 3;
      // The command that meets this fault is followed by a restart in after_command.
      session_expiry_armed_ = true;
      return arm("*", Fault{.expire_session = true}, Trigger::only(nth), true,
                 fmt::format("the session expires at the next command's request {}", nth));
    }
    default: return "not a portal step";
  }
  publish_model();
  return change;
}

// Only notes the fault; the portal learns of it in switch_on_armed_faults. Several may gather
// before the next command, and one of them that changes the outcome is enough to leave that
// command's counts unjudged.
std::string Walk::arm(const std::string& route, Fault fault, Trigger trigger, bool changes_outcome,
                      std::string description) {
  armed_.push_back({route, std::move(fault), trigger});
  outcome_fault_armed_ = outcome_fault_armed_ || changes_outcome;
  return description;
}

// Called after running(), so that the sign-in of a program that has to be started first does not
// meet a fault meant for the command.
void Walk::switch_on_armed_faults() {
  for (const ArmedFault& armed : armed_) portal_.faults().add(armed.route, armed.fault, armed.trigger);
}

// Takes the real page of the first order and adds links to the two listening strangers. If the
// program follows one, the connection count checked in run() gives it away.
std::string Walk::hostile_detail_page() const {
  const auto& account = world_.model().accounts.front();
  const test_portal::Order* order = account.orders.empty() ? nullptr : &account.orders.front();
  std::string page = test_portal::pages::detail_page(account, order);
  const std::string elsewhere = fmt::format("https://{}:{}", other_host_.host(), other_host_.port());
  const std::string other_port = fmt::format("https://127.0.0.1:{}", other_port_.port());
  const std::string lures = fmt::format(
      R"(<base href="{0}/"><meta http-equiv="refresh" content="0; url={0}/"><img src="{1}/x.png">)"
      R"(<a href="{1}/auftrag_rechnung.htm?j=1">Rechnung</a><form action="{0}/login"></form>)",
      elsewhere, other_port);
  // The 6 is the length of "<head>", which puts the lures right behind the tag; without a head
  // they go to the very front.
  const auto head = page.find("<head>");
  page.insert(head == std::string::npos ? 0 : head + 6, lures);
  // The 14 is the length of the searched text, so the foreign address lands just inside the quote.
  // Searching on from at + 1 finds the next call, as the inserted text does not contain the
  // pattern.
  for (auto at = page.find("showRechnung('"); at != std::string::npos; at = page.find("showRechnung('", at + 1)) {
    page.insert(at + 14, elsewhere + "/auftrag_rechnung.htm?j=");
  }
  return page;
}

std::string Walk::user_step(const Step& step) {
  const int year = world_.pick_year(step.pick);
  switch (step.kind) {
    case StepKind::DownloadNew:
      return download("Download new invoices", world_.recent_span(), std::nullopt, false);
    case StepKind::DownloadYear:
      // The span is the full calendar year, even when the year is still running.
      return download("Download invoices for a year", {january_first(year), december_last(year)}, year, false);
    case StepKind::RedownloadYear: return redownload_or_not(step);
    case StepKind::ClearHistory: return clear_history(step);
    case StepKind::OpenFolder: {
      const std::string_view label = step.variant % 2 == 0 ? "Open download folder" : "Open log folder";
      running().choose(label);
      wait_for_menu();
      return std::string(label);
    }
    case StepKind::Idle: {
      // Sitting at the menu is the step itself: the portal closes the idle connection
      // meanwhile. A user comes back to the menu several times a day.
      std::string what;
      // One to three rounds. Each ends with a download, which has to work although the portal has
      // closed the connection kept from before.
      for (std::uint32_t spell = 0; spell <= step.variant % 3; ++spell) {
        // Every connection the portal took has ended: the program's idle one is closed.
        if (!test_portal::wait_for_closed_connections(portal_, portal_.connection_count())) {
          violation("the portal never closed the idle connection");
        }
        what += fmt::format("{}idle at the menu until the portal closed the connection, then {}",
                            what.empty() ? "" : "; ",
                            download("Download new invoices", world_.recent_span(), std::nullopt, false));
      }
      return what;
    }
    case StepKind::Exit: return exit_program();
    case StepKind::CtrlCAtPrompt: return ctrl_c_at_prompt(step);
    case StepKind::InterruptTransfer: return interrupt_transfer(step);
    case StepKind::SecondCopy: return second_copy();
    case StepKind::Restart: {
      // exit_program starts the program first if none is running, so this step also works right
      // after one that ended it.
      exit_program();
      running();
      return "exit and start again";
    }
    default: return "not a user step";
  }
}

// Steps that end the program leave run_ empty, and the next step that needs it starts it here.
test_support::ProgramRun& Walk::running() {
  if (!run_) start();
  return *run_;
}

void Walk::start() {
  run_.emplace(seat_->start());
  // Only the first start signs in; later ones are expected to use the saved login and go straight
  // to the menu.
  if (!login_saved_) {
    run_->sign_in(customer_number, password_);
    run_->expect_next("Login successful. Login details saved securely.");
    login_saved_ = true;
  }
  wait_for_menu();
  // Whatever a killed run left, this start had to clear away.
  left_by_kill_.clear();
  // facts_ took its copy at the beginning of the step, so it has to be emptied too, or the judge
  // would still tolerate files this start should have removed.
  facts_.left_by_kill.clear();
}

void Walk::finish_run() {
  // The text has to be taken before the reset destroys the run.
  finished_output_ += run_->text();
  run_.reset();
}

bool Walk::menu_ready() {
  // The menu is back when the screen ends with its list under a question with no filter
  // typed yet; the same question with a label after it is a choice still being typed.
  const auto rows = run_->process().screen().rows();
  // Searched from the bottom up, so an older menu higher on the screen does not count. The search
  // for the question goes on upwards from the help line found.
  const auto help = std::find_if(rows.rbegin(), rows.rend(), [](const std::string& row) { return row.contains(menu_help); });
  if (help == rows.rend()) return false;
  const auto question = std::find_if(help, rows.rend(), [](const std::string& row) { return row.contains(menu_question); });
  // A row such as "What would you like to do? Exit" contains the question but does not end with
  // it, so it does not pass for a waiting menu.
  return question != rows.rend() && question->ends_with(menu_question);
}

bool Walk::wait_for_menu(std::chrono::milliseconds deadline) {
  if (!run_->process().wait_until([&] { return menu_ready(); }, deadline)) {
    violation("the menu did not come back; the program showed:\n" + run_->unread_text());
    return false;
  }
  // What the command showed stays unread up to the new menu's help line, which the next
  // choice waits for.
  command_output_ = run_->unread_text();
  // Everything from the last help line on belongs to the new menu and is cut off. The loop below
  // then reads past the earlier help lines until the first and the last one found are the same.
  const auto last_help = command_output_.rfind(menu_help);
  command_output_.resize(last_help);
  while (run_->unread_text().find(menu_help) != run_->unread_text().rfind(menu_help)) run_->expect_next(menu_help);
  return true;
}

std::string Walk::download(std::string_view label, const DateSpan& span, std::optional<int> year, bool redownload) {
  // Taken before the command runs, because the prediction depends on the files and the history it
  // starts from.
  const Observation before = observe(seat_->app_paths());
  // Remembered now, since after_command clears the flag.
  const bool judged = !outcome_fault_armed_;
  auto& program = running();
  switch_on_armed_faults();
  if (!program.choose(label)) return std::string(label);
  if (year) program.answer("Calendar year:", std::to_string(*year));
  if (redownload) program.answer("invoices again?", "y");
  wait_for_menu();
  const std::string& output = command_output_;
  const auto seen = read_counts(output);
  std::string what = fmt::format("{}{}", label, year ? fmt::format(" {}", *year) : "");
  if (judged) {
    // Without a fault that changes the outcome, a missing summary is as wrong as a differing one;
    // with such a fault neither is reported.
    const Counts expected = predict(world_, before, span, redownload);
    if (!seen) {
      violation(fmt::format("{} showed no summary where {} was due:\n{}", what, describe(expected), output));
    } else if (*seen != expected) {
      violation(fmt::format("{} showed {} where {} was due:\n{}", what, describe(*seen), describe(expected), output));
    }
    // Tells the judge that the whole recent range was just fetched undisturbed. A download of one
    // year does not set it, as it says nothing about the rest of the range.
    facts_.clean_download_new = seen && !year && !redownload;
  }
  after_command();
  return seen ? fmt::format("{}: {}", what, describe(*seen)) : what + ": no summary";
}

// Clears both the faults on the portal and the list of armed ones, and makes the next command's
// counts judged again.
void Walk::disarm() {
  portal_.faults().clear();
  armed_.clear();
  outcome_fault_armed_ = false;
}

void Walk::after_command() {
  disarm();
  // The program never signs in again within a run: the user starts it again.
  if (session_expiry_armed_) {
    // Reset even if the command made too few requests to meet the fault; the restart happens
    // either way.
    session_expiry_armed_ = false;
    exit_program();
  }
}

std::string Walk::redownload_or_not(const Step& step) {
  const int year = world_.pick_year(step.pick);
  // Two variants in three confirm the question, the third declines it.
  if (step.variant % 3 != 0) {
    // Allows the judge to accept changed files in this year, which it must not do when the answer
    // is no.
    facts_.redownloaded_year = year;
    return download("Redownload invoices for a year", {january_first(year), december_last(year)}, year, true);
  }
  auto& program = running();
  program.choose("Redownload invoices for a year");
  program.answer("Calendar year:", std::to_string(year));
  // Nothing is fetched, so faults already armed are neither switched on nor cleared and wait for
  // the next command.
  program.answer("invoices again?", "n");
  wait_for_menu();
  return fmt::format("{} answered no", year);
}

std::string Walk::clear_history(const Step& step) {
  const bool yes = step.variant % 2 == 0;
  auto& program = running();
  program.choose("Clear download history");
  program.answer("Clear all download history?", yes ? "y" : "n");
  // The confirmation is due only after a yes; waiting for it after a no would fail the step.
  if (yes) program.expect_next("Download history cleared. Existing PDFs were not changed.");
  wait_for_menu();
  return yes ? "answered yes" : "answered no";
}

std::string Walk::exit_program() {
  auto& program = running();
  expect_status(program.exit(), 0, std::nullopt, "Exit");
  finish_run();
  return "the program ended";
}

std::string Walk::ctrl_c_at_prompt(const Step& step) {
  auto& program = running();
  const bool at_menu = step.variant % 2 == 0;
  if (!at_menu) {
    program.choose("Download invoices for a year");
    // Waits until the question is on the screen, as a Ctrl+C sent earlier could still meet the
    // menu.
    program.expect_next("Calendar year:");
  }
  program.process().send(test_support::NamedKey::CtrlC);
  expect_status(program.process().wait_for_exit(), 0, std::nullopt, "Ctrl+C at a prompt");
  finish_run();
  return at_menu ? "at the menu" : "at the year question";
}

std::string Walk::interrupt_transfer(const Step& step) {
  // SIGKILL is listed twice and so comes up in two of five cases; it is the one signal that gives
  // the program no chance to clean up.
  constexpr std::array<int, 5> signals = {SIGINT, SIGTERM, SIGHUP, SIGKILL, SIGKILL};
  // Variant 7 gives index 1, SIGTERM; variant 21 gives index 3, SIGKILL.
  const int signal = signals[(step.variant / 7) % signals.size()];
  auto& program = running();
  // A command that fetches at least one invoice: the new ones, or a year again.
  const auto invoices = world_.final_invoices(world_.recent_span());
  const Observation before = observe(seat_->app_paths());
  // Without a history every invoice counts as new.
  const bool something_new = std::ranges::any_of(invoices, [&](const InvoiceTruth* invoice) {
    return !before.history || !before.history->is_downloaded(invoice->id);
  });
  std::string command = "at the menu";
  switch_on_armed_faults();
  // Added on top of the armed faults, so that the transfer lasts long enough to be interrupted.
  portal_.faults().add(invoice_route, slow_body, Trigger::every());
  // The wait below looks for a change against this set, so a temporary file that was already there
  // is not mistaken for the start of a transfer.
  const auto before_command = program_temporaries(seat_->app_paths());
  if (something_new) {
    command = "during Download new invoices";
    program.choose("Download new invoices");
  } else if (const int year = world_.pick_year(step.pick);
             !world_.final_invoices({january_first(year), december_last(year)}).empty()) {
    command = fmt::format("during Redownload {}", year);
    // The command may have replaced some files before the signal ends it, and the judge has to
    // accept those.
    facts_.redownloaded_year = year;
    program.choose("Redownload invoices for a year");
    program.answer("Calendar year:", std::to_string(year));
    program.answer("invoices again?", "y");
  }
  if (command != "at the menu") {
    // The moment a temporary file of this run shows up, the invoice is arriving (a key typed
    // before that may still meet a prompt); then a little later.
    program.process().wait_until(
        [&] { return program_temporaries(seat_->app_paths()) != before_command || menu_ready(); }, 30s);
    // The condition is never true, so this is a plain pause of 0 to 29 milliseconds that varies
    // the point of interruption.
    program.process().wait_until([] { return false; }, std::chrono::milliseconds(step.pick % 30));
  }
  // Ctrl+C is typed at the terminal as a user would do it; the other signals go straight to the
  // process.
  if (signal == SIGINT) {
    program.process().send(test_support::NamedKey::CtrlC);
  } else {
    ::kill(program.process().pid(), signal);
  }
  const auto status = program.process().wait_for_exit(30s);
  // At a prompt Ctrl+C ends the program quietly; elsewhere a signal ends it as that signal.
  if (!(status.signal == signal || (status.code == 0 && signal != SIGKILL))) {
    violation(fmt::format("{} {}: the program ended with code {} / signal {}", signal_name(signal), command,
                          status.code.value_or(-1), status.signal.value_or(0)));
  }
  if (signal == SIGKILL) {
    // Listed only after the process has ended, when no more files can appear. left_by_kill_
    // carries the set to later steps, while facts_ hands it to the judge at the end of this one.
    left_by_kill_ = program_temporaries(seat_->app_paths());
    facts_.left_by_kill = left_by_kill_;
    command += fmt::format(", leaving {} temporary files", left_by_kill_.size());
  }
  finish_run();
  disarm();
  // The program has already ended, so the restart that an expired session calls for is no longer
  // due.
  session_expiry_armed_ = false;
  return fmt::format("{} {}", signal_name(signal), command);
}

std::string Walk::second_copy() {
  // The first copy has to be up and at its menu, otherwise the second would simply start.
  running();
  test_support::ProgramRun second = seat_->start();
  second.expect_next(already_running);
  // On Windows a program with a console window of its own keeps it open after an error
  // until Enter; elsewhere it ends, which ends the wait. Under wine an Enter typed the
  // moment the note shows is sometimes not read, so the user presses it again.
  if (second.process().wait_until([&] { return second.unread_text().contains(window_stays_open); })) {
    for (int press = 0; press < 10; ++press) {
      second.process().send(test_support::NamedKey::Enter);
      if (second.process().wait_for_exit(2s).code) break;
    }
  }
  expect_status(second.process().wait_for_exit(), 1, std::nullopt, "the second copy, which showed:\n" + second.text());
  // The second copy is not held in run_, so its output has to be added here to be judged with the
  // rest.
  finished_output_ += second.text();
  return "refused while the first runs";
}

// Both parts have to match: a signal of nullopt means that none may have ended the program. In the
// message -1 and 0 stand for a missing code and a missing signal.
void Walk::expect_status(const test_support::ExitStatus& status, std::optional<int> code, std::optional<int> signal,
                         std::string_view what) {
  if (status.code != code || status.signal != signal) {
    violation(fmt::format("{}: the program ended with code {} / signal {}", what, status.code.value_or(-1),
                          status.signal.value_or(0)));
  }
}

void walk_and_judge(const SeatFactory& seat, StepSet set, std::size_t default_steps,
                    std::optional<std::uint64_t> default_seed) {
  // The environment goes before the caller's seed, and a random one is used only when neither is
  // given.
  const std::uint64_t seed = number_from_environment("TVX_WALK_SEED", default_seed.value_or(std::random_device{}()));
  const std::size_t steps = number_from_environment("TVX_WALK_STEPS", default_steps);
  // Printed before anything starts, so that even a walk that hangs or crashes can be replayed.
  std::cout << fmt::format("random walk: TVX_WALK_SEED={} TVX_WALK_STEPS={}", seed, steps) << std::endl;
  std::vector<std::string> done;
  Walk walk(seat);
  for (const Step& step : plan_walk(seed, steps, set)) {
    StepResult result = walk.run(step);
    done.push_back(std::move(result.description));
    std::cout << fmt::format("{:4} {}", done.size(), done.back()) << std::endl;
    // Stops at the first broken step, since later ones would build on a state that is already
    // wrong. The replay line names the number of steps done so far, not the number planned.
    if (!result.violations.empty()) {
      ADD_FAILURE() << fmt::format("broken after step {} of seed {}:\n  {}\nsteps:\n  {}\nreplay: TVX_WALK_SEED={} "
                                   "TVX_WALK_STEPS={}",
                                   done.size(), seed, fmt::join(result.violations, "\n  "), fmt::join(done, "\n  "), seed,
                                   done.size());
      return;
    }
  }
}

}  // namespace tavrell_downloader::random_walk
