// The whole program (its test-portal build) in a pseudo-terminal against the HTTPS test
// portal, over several menu actions in one run: two invoices that get the same file name,
// and what "Clear download history" leaves for the downloads after it.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "calendar/date.hpp"
#include "portal/pdf_body.hpp"
#include "portal/test_portal.hpp"
#include "state/download_state.hpp"
#include "support/download_invariants.hpp"
#include "support/file_text.hpp"
#include "support/program_sandbox.hpp"
#include "support/saved_login.hpp"
#include "support/secret_service_session.hpp"

namespace tavrell_downloader {
namespace {

namespace fs = std::filesystem;
using test_support::DownloadInvariants;
using test_support::ProgramRun;
using test_support::ProgramSandbox;

const std::string program = TAVRELL_BINARY_DIR "/src/tvx-invoice-downloader-testportal";
constexpr std::string_view customer_number = "100200";
constexpr const char* invoice_route = "/auftrag_rechnung.htm";

calendar::Date today() { return calendar::today_local(); }
std::string this_year() { return std::to_string(static_cast<int>(today().year())); }

// Two invoices of today, each on an order of its own, so that the second can join the
// portal after the first was saved without the first order's cached page hiding it. Their
// sizes differ, so their files do too even when their numbers are the same.
struct Invoice {
  std::string id;
  std::string number;
  std::string order_nid;
  std::uint64_t size;
};
const Invoice first{"RE-1", "26001-1", "880001", 20'000};
const Invoice second_same_number{"RE-2", "26001-1", "880002", 30'000};
const Invoice second_own_number{"RE-2", "26002-2", "880002", 30'000};

test_portal::Order order_of(const Invoice& invoice) {
  return {this_year() + invoice.order_nid, "A-" + invoice.order_nid, today(), std::nullopt, "Versendet",
          invoice.order_nid, {{invoice.id, invoice.number, test_portal::InvoiceKind::Final, invoice.size}}};
}

std::string portal_pdf(const Invoice& invoice) {
  const test_portal::PdfBody body(invoice.number, invoice.size);
  std::string bytes(body.size(), '\0');
  body.read(0, bytes);
  return bytes;
}

fs::path file_of(const Invoice& invoice) {
  return fs::path(this_year()) / fmt::format("{}_{}.pdf", calendar::format_iso_date(today()), invoice.number);
}

std::string summary(int downloaded, int skipped, int failed) {
  return fmt::format("Downloaded: {}  Skipped: {}  Failed: {}  Naming warnings: 0  Discovery warnings: 0",
                     downloaded, skipped, failed);
}

std::string second_refused(int downloaded, int skipped) {
  return summary(downloaded, skipped, 1) +
         fmt::format("\r\nInvoice {} failed: The invoice destination already exists.", second_same_number.id);
}

enum class Action {
  NewInvoices,      // "Download new invoices"
  YearAgain,        // "Redownload invoices for a year" for this year
  ClearHistory,     // "Clear download history", confirmed
  SecondAppears,    // the second invoice's order joins the portal
};

struct Step {
  Action action;
  std::string shown;  // for a download, its summary
  // The invoice requests the step makes, when the row counts them.
  std::optional<std::size_t> invoice_requests{};
};

struct Row {
  std::string name;
  const Invoice& second;
  bool second_from_the_start;
  std::vector<Step> steps;
  // What the history records at the end, by invoice id, and what stands under each name.
  std::vector<std::string> recorded;
  std::map<fs::path, std::string> files;
  // A part of the log the run must have written, when the row names one.
  std::string logged{};
};

class InvoiceNamesE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    TVX_REQUIRE_SECRET_SERVICE();
    ASSERT_TRUE(fs::exists(program)) << program << " is missing: build tvx-invoice-downloader-testportal first";
    ASSERT_TRUE(login_.emplace(std::string(customer_number), password_).saved());
  }

  void run(const Row& row) {
    SCOPED_TRACE(row.name);
    test_portal::Account account{std::string(customer_number), "kunde@example.com", password_, {order_of(first)}};
    if (row.second_from_the_start) account.orders.push_back(order_of(row.second));
    portal_.modify_model([&](test_portal::Model& model) { model = test_portal::Model{{account}}; });
    ProgramSandbox sandbox(portal_.base_url(), test_portal::TestPortal::ca_file());
    sandbox.set_environment("TVX_TEST_REQUEST_INTERVAL_MS", "0");
    const paths::AppPaths paths = sandbox.app_paths();
    const DownloadInvariants invariants(paths, sandbox.root(), password_,
                                        {{first.id, portal_pdf(first)}, {row.second.id, portal_pdf(row.second)}});
    ProgramRun program_run(program, sandbox);
    for (const Step& step : row.steps) act(program_run, row, step);
    EXPECT_EQ(program_run.exit().code, 0) << program_run.text();

    const auto violations = invariants.check(program_run.text());
    EXPECT_TRUE(violations.empty()) << fmt::format("{}", fmt::join(violations, "\n"));
    const auto history = state::DownloadState::load(paths);
    ASSERT_TRUE(history);
    std::vector<std::string> recorded;
    for (const auto& [id, record] : history->downloaded_invoices()) recorded.push_back(id);
    EXPECT_EQ(recorded, row.recorded);
    std::map<fs::path, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(paths.invoice_dir())) {
      if (entry.is_regular_file()) files[entry.path().lexically_relative(paths.invoice_dir())] =
          testing::read_file_text(entry.path());
    }
    EXPECT_TRUE(files == row.files) << "the invoice folder holds other files than expected";
    if (!row.logged.empty()) {
      const std::string log = testing::read_all_files_below(paths.log_dir());
      EXPECT_TRUE(log.contains(row.logged)) << log;
    }
  }

  void act(ProgramRun& program_run, const Row& row, const Step& step) {
    portal_.clear_log();
    switch (step.action) {
      case Action::NewInvoices: ASSERT_TRUE(program_run.choose("Download new invoices")); break;
      case Action::YearAgain:
        ASSERT_TRUE(program_run.choose("Redownload invoices for a year"));
        ASSERT_TRUE(program_run.answer("Calendar year:", this_year()));
        ASSERT_TRUE(program_run.answer("invoices again?", "y"));
        break;
      case Action::ClearHistory:
        ASSERT_TRUE(program_run.choose("Clear download history"));
        ASSERT_TRUE(program_run.answer("Clear all download history?", "y"));
        break;
      case Action::SecondAppears:
        portal_.modify_model([&](test_portal::Model& model) { model.accounts[0].orders.push_back(order_of(row.second)); });
        return;
    }
    ASSERT_TRUE(program_run.expect_next(step.shown)) << program_run.unread_text();
    if (step.invoice_requests) {
      EXPECT_EQ(portal_.requests_to(invoice_route).size(), *step.invoice_requests);
    }
  }

  const std::string password_ = test_support::canary_password();
  std::optional<testing::SavedLogin> login_;
  test_portal::TestPortal portal_{test_portal::Model{}, test_portal::PortalOptions{.https = true}};
};

// Two invoices whose numbers are the same on the same day get one name. In both modes the
// file stays the first one's and the second fails as it would in NewOnly mode, whether they
// meet in one batch or across runs, and also after the history was cleared.
TEST_F(InvoiceNamesE2e, TheSecondInvoiceOfOneNameNeverReplacesTheFirst) {
  const std::string cleared = "Download history cleared. Existing PDFs were not changed.";
  const std::vector<std::string> only_first{first.id};
  const std::map<fs::path, std::string> first_file{{file_of(first), portal_pdf(first)}};
  const Row rows[] = {
      {"new invoices, one batch", second_same_number, true,
       {{Action::NewInvoices, second_refused(1, 0)}}, only_first, first_file},
      {"again, one batch", second_same_number, true,
       {{Action::YearAgain, second_refused(1, 0)}}, only_first, first_file},
      {"new invoices, the second in a later run", second_same_number, false,
       {{Action::NewInvoices, summary(1, 0, 0)}, {Action::SecondAppears, ""}, {Action::NewInvoices, second_refused(0, 1)}},
       only_first, first_file},
      {"again, the second in a later run", second_same_number, false,
       {{Action::NewInvoices, summary(1, 0, 0)}, {Action::SecondAppears, ""}, {Action::YearAgain, second_refused(1, 0)}},
       only_first, first_file},
      {"again, after both were seen and the history cleared", second_same_number, true,
       {{Action::NewInvoices, second_refused(1, 0)}, {Action::ClearHistory, cleared},
        {Action::YearAgain, second_refused(1, 0)}},
       only_first, first_file},
      {"new invoices, after both were seen and the history cleared", second_same_number, true,
       {{Action::NewInvoices, second_refused(1, 0)}, {Action::ClearHistory, cleared},
        {Action::NewInvoices, second_refused(0, 1)}},
       only_first, first_file},
  };
  for (const Row& row : rows) run(row);
}

// After "Clear download history" every invoice is fetched once more and found to be the file
// that is already there: it is recorded as it stands, and the run after that has nothing
// left to fetch.
TEST_F(InvoiceNamesE2e, AfterAClearTheFilesThereAreRecordedAndNotFetchedAgain) {
  run({"clear, then two runs", second_own_number, true,
       {{Action::NewInvoices, summary(2, 0, 0), 2},
        {Action::ClearHistory, "Download history cleared. Existing PDFs were not changed."},
        {Action::NewInvoices, summary(0, 2, 0), 2},
        {Action::NewInvoices, summary(0, 2, 0), 0}},
       {first.id, second_own_number.id},
       {{file_of(first), portal_pdf(first)}, {file_of(second_own_number), portal_pdf(second_own_number)}},
       fmt::format("invoice already saved under its name, recorded without replacing invoice_id=\"{}\"", first.id)});
}

}  // namespace
}  // namespace tavrell_downloader
