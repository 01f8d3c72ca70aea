#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "batch/run_download_plan.hpp"
#include "downloads/pipeline_fixture.hpp"
#include "downloads/recorded_download.hpp"
#include "portal/pdf_body.hpp"
#include "support/creation_watch.hpp"
#include "support/file_size_limit.hpp"
#include "support/symlinks.hpp"

// Faults are written as designated initializers that name only the switches a case turns on.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace tavrell_downloader::downloads {
namespace {

namespace fs = std::filesystem;
using namespace testing;
using state::DownloadMode;
using test_portal::BodyCut;
using test_portal::Fault;
using test_portal::Redirect;
using test_portal::ServedPortal;
using test_portal::Trigger;
using tavrell_downloader::testing::CreationWatch;
using tavrell_downloader::testing::FileSizeLimit;
using vendor::VendorError;

constexpr const char* invoice_route = "/auftrag_rechnung.htm";
constexpr calendar::Date order_date{std::chrono::year{2024}, std::chrono::month{3}, std::chrono::day{15}};
constexpr std::uint64_t invoice_size = 20'000;
const std::string old_contents = "the file that was there before";

test_portal::Model invoice_model() {
  test_portal::Model model;
  auto account = customer_account();
  account.orders.push_back({"2024-1", "A-1", order_date, std::nullopt, "Versendet", "1",
                            {{"RE1", "12345-6", test_portal::InvoiceKind::Final, invoice_size},
                             {"RE2", "777-1", test_portal::InvoiceKind::Final, invoice_size}}});
  model.accounts.push_back(std::move(account));
  return model;
}

std::string portal_pdf(const std::string& number) {
  const test_portal::PdfBody body(number, invoice_size);
  std::string bytes(body.size(), '\0');
  body.read(0, bytes);
  return bytes;
}

// Failures decided from the response head, before any body byte is read.
bool is_head_refusal(const std::string& kind) {
  return kind == "unexpected_invoice_content_type" || kind == "vendor_http_status" || kind == "unsafe_invoice_link" ||
         kind == "vendor_redirect";
}

// What is under the invoice's final name before the download. "Same" is a file with exactly
// the bytes the portal serves for the invoice, as an earlier run left it.
enum class Standing { Nothing, File, SameFile, Folder, LinkToFile, LinkToSameFile, DanglingLink, FileInsteadOfYearFolder };

bool is_link(Standing standing) {
  return standing == Standing::LinkToFile || standing == Standing::LinkToSameFile || standing == Standing::DanglingLink;
}

void put_in_place(Standing standing, const fs::path& destination, const fs::path& elsewhere) {
  fs::create_directories(destination.parent_path().parent_path());
  if (standing == Standing::FileInsteadOfYearFolder) {
    tavrell_downloader::testing::write_file_text(destination.parent_path(), old_contents);
    return;
  }
  // The year folder stands already, so that any new name shows in the comparison.
  fs::create_directories(destination.parent_path());
  switch (standing) {
    case Standing::File: tavrell_downloader::testing::write_file_text(destination, old_contents); break;
    case Standing::SameFile: tavrell_downloader::testing::write_file_text(destination, portal_pdf("12345-6")); break;
    case Standing::Folder: fs::create_directory(destination); break;
    case Standing::LinkToFile:
    case Standing::LinkToSameFile:
      fs::create_directories(elsewhere.parent_path());
      tavrell_downloader::testing::write_file_text(
          elsewhere, standing == Standing::LinkToFile ? old_contents : portal_pdf("12345-6"));
      fs::create_symlink(elsewhere, destination);
      break;
    case Standing::DanglingLink: fs::create_symlink(elsewhere.parent_path() / "missing", destination); break;
    default: break;
  }
}

struct Row {
  std::string name;
  Fault fault;
  DownloadMode mode = DownloadMode::NewOnly;
  Standing standing = Standing::Nothing;
  // "" for a download that must succeed.
  std::string kind;
  std::string message;
  bool impatient = false;
  bool limit_file_size = false;
  // How a download that must succeed ends.
  DownloadOutcome::Kind success = DownloadOutcome::Kind::Downloaded;
};

class DownloadFaults : public ::testing::Test {
 protected:
  ServedPortal portal{invoice_model()};
  vendor::VendorClient client = signed_in_client(portal);
  vendor::VendorClient impatient_client = signed_in_client(portal, 1s);
};

TEST_F(DownloadFaults, EndOnlyTheInvoiceAndLeaveEveryFinalNameAsItWas) {
  const std::string invalid_pdf = "Tavrell did not return a PDF file.";
  const std::string exists = "The invoice destination already exists.";
  const std::string not_regular = "An existing invoice destination is not a regular file.";
  const std::string html = "<!DOCTYPE html><html><body>Anmelden</body></html>";
  const std::vector<Row> rows = {
      {"a body of one byte per chunk", Fault{.chunk_size = 1}},
      {"a chunked body", Fault{.chunk_size = 7, .chunked_encoding = true}},
      {"only the first four signature bytes", Fault{.body = "%PDF"}, {}, {}, "invalid_pdf", invalid_pdf},
      {"an empty body", Fault{.body = ""}, {}, {}, "invalid_pdf", invalid_pdf},
      {"the signature in lower case", Fault{.body = "%pdf-1.7\n"}, {}, {}, "invalid_pdf", invalid_pdf},
      {"a wrong fifth byte in a one-byte chunk", Fault{.chunk_size = 1, .body = "%PDF!" + std::string(100, 'x')},
       {}, {}, "invalid_pdf", invalid_pdf},
      {"HTML announced as a PDF", Fault{.body = html}, {}, {}, "invalid_pdf", invalid_pdf},
      {"HTML with status 200", Fault{.content_type = std::optional<std::string>{"text/html; charset=utf-8"}, .body = html},
       {}, {}, "unexpected_invoice_content_type", VendorError::unexpected_invoice_content_type().message()},
      {"no Content-Type", Fault{.content_type = std::optional<std::string>{}}, {}, {},
       "unexpected_invoice_content_type", VendorError::unexpected_invoice_content_type().message()},
      {"a wrong Content-Type", Fault{.content_type = std::optional<std::string>{"application/octet-stream"}}, {}, {},
       "unexpected_invoice_content_type", VendorError::unexpected_invoice_content_type().message()},
      {"status 206 with a PDF body", Fault{.status = 206}, {}, {}, "vendor_http_status",
       VendorError::http_status(206).message()},
      {"a redirect to another invoice", Fault{.redirect = Redirect::to_location("/auftrag_rechnung.htm?j=RE2")}, {},
       {}, "unsafe_invoice_link", VendorError::unsafe_invoice_link().message()},
      {"a redirect to another host", Fault{.redirect = Redirect::to(Redirect::Target::OtherHost)}, {}, {},
       "vendor_redirect", VendorError::redirect().message()},
      {"a body cut off", Fault{.body_cut = BodyCut{BodyCut::Kind::Truncate, 6000}}, {}, {}, "vendor_network",
       VendorError::network().message()},
      {"a body reset mid-way", Fault{.body_cut = BodyCut{BodyCut::Kind::Reset, 6000}}, {}, {}, "vendor_network",
       VendorError::network().message()},
      {"a stalled body", Fault{.chunk_delay = 3s, .chunk_size = 4096}, {}, {}, "vendor_timeout",
       VendorError::timeout().message(), true},
      {"a file under the name", {}, DownloadMode::NewOnly, Standing::File, "destination_exists", exists},
      {"a folder under the name", {}, DownloadMode::NewOnly, Standing::Folder, "destination_exists", exists},
      {"a link under the name", {}, DownloadMode::NewOnly, Standing::LinkToFile, "destination_exists", exists},
      {"a dangling link under the name", {}, DownloadMode::NewOnly, Standing::DanglingLink, "destination_exists",
       exists},
      {"the invoice's own bytes under the name", {}, DownloadMode::NewOnly, Standing::SameFile, "", "", false, false,
       DownloadOutcome::Kind::FoundInPlace},
      {"a link to the invoice's own bytes under the name", {}, DownloadMode::NewOnly, Standing::LinkToSameFile,
       "destination_exists", exists},
      {"other bytes of the same size under the name", Fault{.body = "%PDF-" + std::string(old_contents.size() - 5, 'b')},
       DownloadMode::NewOnly, Standing::File, "destination_exists", exists},
      {"a folder under the name, again", {}, DownloadMode::Redownload, Standing::Folder, "destination_not_regular",
       not_regular},
      {"a link under the name, again", {}, DownloadMode::Redownload, Standing::LinkToFile, "destination_not_regular",
       not_regular},
      {"a dangling link under the name, again", {}, DownloadMode::Redownload, Standing::DanglingLink,
       "destination_not_regular", not_regular},
      {"a file replaced by a good one", {}, DownloadMode::Redownload, Standing::File},
      {"a file kept when the new one is no PDF", Fault{.body = "%PDX-"}, DownloadMode::Redownload, Standing::File,
       "invalid_pdf", invalid_pdf},
      {"a file kept when the new one is cut off", Fault{.body_cut = BodyCut{BodyCut::Kind::Reset, 6000}},
       DownloadMode::Redownload, Standing::File, "vendor_network", VendorError::network().message()},
      {"nothing under the name, again", {}, DownloadMode::Redownload},
      {"a file where the year folder belongs", {}, DownloadMode::NewOnly, Standing::FileInsteadOfYearFolder, "path",
       "Could not create the invoice download directory."},
      {"a temporary file that cannot be written", {}, DownloadMode::NewOnly, Standing::Nothing,
       "write_temporary_file", "Could not write the temporary invoice file.", false, true},
  };

  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Folders folders;
    // What this system cannot stage is left to the systems that can (Linux runs every row).
    if (is_link(row.standing) && !tavrell_downloader::testing::symlinks_can_be_made(folders.root.path())) continue;
    if (row.limit_file_size && !FileSizeLimit::available()) continue;
    portal.faults().clear();
    portal.faults().add(invoice_route, row.fault, Trigger::only(1));
    const auto& paths = folders.paths;
    const fs::path year_folder = paths.invoice_dir() / "2024";
    const fs::path destination = year_folder / "2024-03-15_12345-6.pdf";
    put_in_place(row.standing, destination, folders.root / "elsewhere" / "old.pdf");
    const auto before = snapshot(paths.invoice_dir());
    const auto elsewhere_before = snapshot(folders.root / "elsewhere");
    state::DownloadState state;

    const auto invoice = invoice_of(client, "RE1", order_date);
    std::optional<CreationWatch> watch;
    if (fs::is_directory(year_folder)) watch.emplace(year_folder);
    auto outcome = [&] {
      std::optional<FileSizeLimit> limit;
      if (row.limit_file_size) limit.emplace(4096);
      return download_recorded_invoice(row.impatient ? impatient_client : client, paths, state, invoice, row.mode);
    }();

    auto expected_after = before;
    if (row.kind.empty()) {
      ASSERT_TRUE(outcome) << outcome.error().message();
      const fs::path saved_as = row.success == DownloadOutcome::Kind::Downloaded
                                    ? destination.lexically_relative(paths.invoice_dir())
                                    : fs::path{};
      EXPECT_EQ(*outcome, (DownloadOutcome{row.success, saved_as, std::nullopt}));
      expected_after[destination.lexically_relative(paths.invoice_dir())] = portal_pdf("12345-6");
      ASSERT_NE(state.record("RE1"), nullptr);
      EXPECT_EQ(state.record("RE1")->relative_path, fs::path("2024") / "2024-03-15_12345-6.pdf");
      // The watch does see a download's temporary file.
      if (watch) {
        EXPECT_GT(watch->created(), 0u);
      }
    } else {
      ASSERT_FALSE(outcome);
      EXPECT_EQ(batch::recorded_download_error_kind(outcome.error()), row.kind);
      EXPECT_EQ(outcome.error().message(), row.message);
      EXPECT_TRUE(state.downloaded_invoices().empty());
      // A refused head never gets as far as a temporary file.
      if (watch && is_head_refusal(row.kind)) {
        EXPECT_EQ(watch->created(), 0u);
      }
    }

    // The invariants of every row: no new or changed name but the one published, no
    // temporary file left, nothing outside the invoice folder touched, and a history on
    // disk equal to the one in memory.
    EXPECT_EQ(snapshot(paths.invoice_dir()), expected_after);
    if (fs::is_directory(year_folder)) {
      for (const auto& entry : fs::directory_iterator(year_folder)) {
        EXPECT_FALSE(entry.path().filename().string().starts_with(".tmp")) << entry.path();
      }
    }
    EXPECT_EQ(snapshot(folders.root / "elsewhere"), elsewhere_before);
    const auto reloaded = state::DownloadState::load(paths);
    ASSERT_TRUE(reloaded);
    EXPECT_EQ(*reloaded, state);
  }
}

// The file is published and stays, but the history cannot say so: a data folder that cannot
// be created makes every save fail.
TEST_F(DownloadFaults, AHistoryThatCannotBeSavedKeepsTheFileAndTheNamingWarning) {
  portal.faults().add(invoice_route, Fault{.content_disposition = std::vector<std::string>{}});
  Folders folders;
  tavrell_downloader::testing::write_file_text(folders.paths.data_dir(), "not a folder");
  state::DownloadState state;

  const auto outcome = download_recorded_invoice(client, folders.paths, state, invoice_of(client, "RE1", order_date),
                                                 DownloadMode::NewOnly);

  ASSERT_FALSE(outcome);
  ASSERT_EQ(outcome.error().kind(), RecordedDownloadError::Kind::State);
  EXPECT_EQ(outcome.error().message(), "Could not create the application data directory.");
  const auto& warning = outcome.error().state_failure()->naming_warning;
  ASSERT_TRUE(warning);
  EXPECT_EQ(warning->message(),
            "Used fallback filename 2024-03-15_invoice-~52~451.pdf because the response did not include a filename.");
  EXPECT_EQ(snapshot(folders.paths.invoice_dir()),
            (std::map<fs::path, std::string>{{"2024", "<folder>"},
                                             {fs::path("2024") / "2024-03-15_invoice-~52~451.pdf", portal_pdf("12345-6")}}));
  EXPECT_TRUE(state.downloaded_invoices().empty());
}

}  // namespace
}  // namespace tavrell_downloader::downloads
