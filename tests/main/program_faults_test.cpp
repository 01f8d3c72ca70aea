// The whole program (its test-portal build) in a real pseudo-terminal, against the HTTPS test
// portal, real files and the session's Secret Service, with one fault at a time: a portal that
// misbehaves, a hostile redirect or link, a session that ends, a certificate nobody trusts, a
// file system that refuses, a credential store that is not there. After every scenario the
// same promises must hold (see DownloadInvariants), the fixed message must be on the
// terminal, and no foreign site may have been contacted.

#include <gtest/gtest.h>

#include <fmt/format.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <ranges>
#include <stdexcept>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "calendar/date.hpp"
#include "credentials/keyring_credential_store.hpp"
#include "portal/pages.hpp"
#include "portal/pdf_body.hpp"
#include "portal/test_portal.hpp"
#include "support/download_invariants.hpp"
#include "support/file_text.hpp"
#include "support/foreign_origin.hpp"
#include "support/hostile_html.hpp"
#include "support/program_sandbox.hpp"
#include "support/secret_service_session.hpp"
#include "support/session_entry_lock.hpp"

// Faults are written as designated initializers that name only the switches a row turns on.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace tavrell_downloader {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test_portal::BodyCut;
using test_portal::Fault;
using test_portal::Redirect;
using test_portal::TestPortal;
using test_portal::Trigger;
using test_support::DownloadAllowances;
using test_support::DownloadInvariants;
using test_support::ForeignOrigin;
using test_support::ProgramRun;
using test_support::ProgramSandbox;

const std::string program = TAVRELL_BINARY_DIR "/src/tvx-invoice-downloader-testportal";
using test_support::canary_password;
constexpr std::string_view customer_number = "100200";
constexpr const char* invoice_route = "/auftrag_rechnung.htm";
constexpr const char* overview_route = "/konto_tracking.htm";
constexpr const char* detail_route = "/konto_tracking_detail.htm";
constexpr std::uint64_t invoice_size = 20'000;


calendar::Date today() { return calendar::today_local(); }
std::string this_year() { return std::to_string(static_cast<int>(today().year())); }

// Two orders of today with one invoice each; the first is fetched first, so a rule that hits
// the first invoice request hits RE-1, and RE-2 shows that the batch goes on.
struct Invoice {
  std::string id;
  std::string number;
  std::string order_nid;
};
const Invoice first{"RE-1", "26001-1", "880001"};
const Invoice second{"RE-2", "26002-2", "880002"};

test_portal::Account account(const std::string& password) {
  test_portal::Account account{std::string(customer_number), "kunde@example.com", password, {}};
  for (const Invoice& invoice : {first, second}) {
    account.orders.push_back({this_year() + invoice.order_nid, "A-" + invoice.order_nid, today(), std::nullopt,
                              "Versendet", invoice.order_nid,
                              {{invoice.id, invoice.number, test_portal::InvoiceKind::Final, invoice_size}}});
  }
  return account;
}

std::string portal_pdf(const Invoice& invoice) {
  const test_portal::PdfBody body(invoice.number, invoice_size);
  std::string bytes(body.size(), '\0');
  body.read(0, bytes);
  return bytes;
}

fs::path numbered_name(const Invoice& invoice) {
  return fs::path(this_year()) / fmt::format("{}_{}.pdf", calendar::format_iso_date(today()), invoice.number);
}

std::string fallback_name(const Invoice& invoice) {
  std::string escaped;
  for (const char c : invoice.id) {
    const bool kept = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
    escaped += kept ? std::string(1, c) : fmt::format("~{:02X}", c);
  }
  return fmt::format("{}_invoice-{}.pdf", calendar::format_iso_date(today()), escaped);
}

// The batch's summary line, followed by its failure and warning lines.
std::string summary(int downloaded, int failed, int naming_warnings = 0) {
  return fmt::format("Downloaded: {}  Skipped: 0  Failed: {}  Naming warnings: {}  Discovery warnings: 0\r\n",
                     downloaded, failed, naming_warnings);
}

// RE-1 failed with `message`; the batch went on and saved RE-2.
std::string first_failed(std::string_view message) {
  return summary(1, 1) + fmt::format("Invoice {} failed: {}", first.id, message);
}

// Both invoices failed with `message`.
std::string both_failed(std::string_view message) {
  return summary(0, 2) + fmt::format("Invoice {} failed: {}\r\nInvoice {} failed: {}", first.id, message, second.id,
                                     message);
}

// Both invoices saved, RE-1 under the name the program makes up because of `issue`.
std::string fallback_warning(std::string_view issue) {
  return summary(2, 0, 1) + fmt::format("Invoice {} naming warning: Used fallback filename {} because {}.", first.id,
                                        fallback_name(first), issue);
}

// What stands under RE-1's final name before the run.
enum class Standing { Nothing, File, Folder, LinkToFile, Fifo, FileInsteadOfYearFolder, ReadOnlyYearFolder };

// How the program is reached and what it finds around it.
enum class Surroundings {
  Normal,
  UntrustedCertificate,      // the portal's certificate is signed by nobody the program trusts
  FileSizeLimit,             // the program cannot write a file beyond 4 KiB
  NoCredentialStore,         // the session bus is not there
  HistoryTurnsIntoAFolder,   // while RE-1 is fetched, the history file is replaced by a folder
  YearFolderRemoved,         // while RE-1 arrives, its year folder is deleted with what is in it
  UnknownUser,               // an ordinary user, not root, whom the system has no entry for
};

enum class Action {
  NewInvoices,   // "Download new invoices"
  YearAgain,     // "Redownload invoices for a year" for this year
  SignInOnly,    // the sign-in fails; the program ends
};

struct Rule {
  std::string route;
  Fault fault;
  Trigger trigger = Trigger::only(1);
};

struct Scenario {
  std::string name;
  std::vector<Rule> rules;
  Action action = Action::NewInvoices;
  std::string message;  // a fixed text that must appear on the terminal
  Standing standing = Standing::Nothing;
  Surroundings surroundings = Surroundings::Normal;
  DownloadAllowances allowed;
  std::vector<std::string> record;  // when given, the parts of one log line that must be there
};

void put_in_place(Standing standing, const fs::path& invoice_dir) {
  const fs::path destination = invoice_dir / numbered_name(first);
  fs::create_directories(invoice_dir);
  // A file of the user's own beside the invoices, which every run must leave alone.
  testing::write_file_text(invoice_dir / "Notizen.txt", "the user's notes");
  if (standing == Standing::FileInsteadOfYearFolder) {
    testing::write_file_text(destination.parent_path(), "not a folder");
    return;
  }
  if (standing == Standing::ReadOnlyYearFolder) {
    fs::create_directories(destination.parent_path());
    fs::permissions(destination.parent_path(), fs::perms(0555));
    return;
  }
  if (standing == Standing::Nothing) return;
  fs::create_directories(destination.parent_path());
  switch (standing) {
    case Standing::File: testing::write_file_text(destination, "the user's own file"); break;
    case Standing::Folder: fs::create_directory(destination); break;
    case Standing::LinkToFile:
      testing::write_file_text(invoice_dir / "kept.pdf", "the user's own file");
      fs::create_symlink("../kept.pdf", destination);
      break;
    case Standing::Fifo: ::mkfifo(destination.c_str(), 0600); break;
    default: break;
  }
}

// Replaces the history file by a folder as soon as the first invoice request reaches the
// portal (whose answer a head delay holds back), so that recording that invoice fails; puts
// the old history back when it goes.
class HistoryBlocker {
 public:
  HistoryBlocker(TestPortal& portal, fs::path state_file)
      : state_file_(std::move(state_file)), thread_([this, &portal](std::stop_token stop) {
          while (!stop.stop_requested() && portal.requests_to(invoice_route).empty()) {
            std::this_thread::sleep_for(5ms);
          }
          if (stop.stop_requested()) return;
          std::error_code error;
          fs::rename(state_file_, saved(), error);
          fs::create_directory(state_file_, error);
        }) {}
  ~HistoryBlocker() {
    thread_.request_stop();
    thread_.join();
    std::error_code error;
    if (fs::exists(saved(), error)) {
      fs::remove(state_file_, error);
      fs::rename(saved(), state_file_, error);
    }
  }

 private:
  fs::path saved() const { return fs::path(state_file_) += ".saved"; }

  fs::path state_file_;
  std::jthread thread_;
};

// Deletes a year folder with everything in it as soon as an invoice's temporary file shows
// up there, as a user tidying the Downloads folder while an invoice arrives would.
class YearFolderRemover {
 public:
  explicit YearFolderRemover(fs::path year_folder)
      : thread_([folder = std::move(year_folder)](std::stop_token stop) {
          while (!stop.stop_requested()) {
            std::error_code error;
            for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
              if (test_support::is_temporary_name(entry->path())) {
                fs::remove_all(folder, error);
                return;
              }
            }
            std::this_thread::sleep_for(2ms);
          }
        }) {}

 private:
  std::jthread thread_;
};

// Whether one line of `log` holds every one of `parts`.
bool has_line_with(const std::string& log, const std::vector<std::string>& parts) {
  return std::ranges::any_of(std::views::split(log, '\n'), [&](const auto& line) {
    const std::string_view text(line.begin(), line.end());
    return std::ranges::all_of(parts, [&](const std::string& part) { return text.contains(part); });
  });
}

class ProgramFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    TVX_REQUIRE_SECRET_SERVICE();
    ASSERT_TRUE(fs::exists(program)) << program << " is missing: build tvx-invoice-downloader-testportal first";
    lock_.emplace();
    ASSERT_TRUE(store_.save({std::string(customer_number), password_}));
  }

  void TearDown() override {
    if (lock_) (void)store_.remove();
  }

  // False when the scenario cannot run here: another user needs root.
  bool run(const Scenario& scenario) {
    SCOPED_TRACE(scenario.name);
    portal_.faults().clear();
    portal_.clear_log();
    for (const Rule& rule : scenario.rules) portal_.faults().add(rule.route, rule.fault, rule.trigger);
    const bool untrusted = scenario.surroundings == Surroundings::UntrustedCertificate;
    ProgramSandbox sandbox((untrusted ? untrusted_portal_ : portal_).base_url(), TestPortal::ca_file());
    put_in_place(scenario.standing, sandbox.app_paths().invoice_dir());
    if (scenario.surroundings == Surroundings::UnknownUser) {
      const auto user = test_support::unknown_user();
      if (!user) return false;
      sandbox.run_as(*user);
    }
    const DownloadInvariants invariants(sandbox.app_paths(), sandbox.root(), password_,
                                        {{first.id, portal_pdf(first)}, {second.id, portal_pdf(second)}});

    test_support::PtyOptions options = sandbox.pty_options();
    if (scenario.surroundings == Surroundings::FileSizeLimit) options.file_size_limit = 4096;
    if (scenario.surroundings == Surroundings::NoCredentialStore) {
      options.environment.emplace_back("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (sandbox.root() / "no-bus").string());
    }
    std::optional<HistoryBlocker> blocker;
    std::optional<YearFolderRemover> remover;
    {
      ProgramRun program_run(program, options);
      sign_in(program_run, scenario.surroundings);
      if (scenario.surroundings == Surroundings::HistoryTurnsIntoAFolder) {
        blocker.emplace(portal_, sandbox.app_paths().state_file());
      }
      if (scenario.surroundings == Surroundings::YearFolderRemoved) {
        remover.emplace((sandbox.app_paths().invoice_dir() / numbered_name(first)).parent_path());
      }
      act(program_run, scenario);
      blocker.reset();
      remover.reset();
      const auto violations = invariants.check(program_run.text(), scenario.allowed);
      EXPECT_TRUE(violations.empty()) << fmt::format("{}", fmt::join(violations, "\n"));
    }
    if (!scenario.record.empty()) {
      const std::string log = testing::read_all_files_below(sandbox.app_paths().log_dir());
      EXPECT_TRUE(has_line_with(log, scenario.record))
          << fmt::format("{}", fmt::join(scenario.record, " … ")) << " not in:\n" << log;
    }
    EXPECT_EQ(other_host_.connection_count(), 0u) << "a request went to another host";
    EXPECT_EQ(other_port_.connection_count(), 0u) << "a request went to another port";
    return true;
  }

  void sign_in(ProgramRun& program_run, Surroundings surroundings) {
    if (surroundings != Surroundings::NoCredentialStore && surroundings != Surroundings::UnknownUser) return;
    program_run.expect_next("The operating-system credential store is unavailable.");
    program_run.expect_next("Log in for this session without saving login details?");
    program_run.process().send(test_support::NamedKey::Enter);
    program_run.sign_in(customer_number, password_);
    program_run.expect_next("Login successful for this session only.");
  }

  void act(ProgramRun& program_run, const Scenario& scenario) {
    switch (scenario.action) {
      case Action::SignInOnly:
        program_run.expect_next(scenario.message);
        EXPECT_EQ(program_run.process().wait_for_exit().code, 1) << program_run.text();
        return;
      case Action::NewInvoices: program_run.choose("Download new invoices"); break;
      case Action::YearAgain:
        program_run.choose("Redownload invoices for a year");
        program_run.answer("Calendar year:", this_year());
        program_run.answer("invoices again?", "y");
        break;
    }
    program_run.expect_next(scenario.message);
    EXPECT_EQ(program_run.exit().code, 0) << program_run.text();
  }

  // The first order's detail link, or the first invoice action, pointing elsewhere.
  std::string overview_linking_to(std::string_view link) const {
    std::string page = test_portal::pages::overview_page(account(password_), 1, 50);
    const std::string own = fmt::format("/konto_tracking_detail.htm?nId={}", first.order_nid);
    page.replace(page.find(own), own.size(), link);
    return page;
  }
  // Markup a browser repairs without a trace, before every order row: a bold paragraph
  // closed in the wrong order, and many paragraphs that leave italic and font elements open.
  std::string overview_with_leftovers_between_rows() const {
    std::string page = test_portal::pages::overview_page(account(password_), 1, 50);
    std::string leftover = "<b><p>Hinweis</b></p>";
    for (int i = 0; i < 300; ++i) leftover += "<p><i><font color=\"#c00\">Bitte beachten</p>";
    const std::string row = "<div class=\"tracking-order-body\">";
    for (std::size_t at = page.find(row); at != std::string::npos; at = page.find(row, at + leftover.size() + 1)) {
      page.insert(at, leftover);
    }
    return page;
  }
  std::string detail_page_with_action(std::string_view id) const {
    const auto owner = account(password_);
    std::string page = test_portal::pages::detail_page(owner, &owner.orders.front());
    const std::string own = fmt::format("showRechnung('{}'", first.id);
    page.replace(page.find(own), own.size(), fmt::format("showRechnung('{}'", id));
    return page;
  }

  std::string foreign(const ForeignOrigin& origin, std::string_view scheme = "https") const {
    return fmt::format("{}://{}:{}", scheme, origin.host(), origin.port());
  }

  const std::string password_ = canary_password();
  TestPortal portal_{test_portal::Model{{account(password_)}}, test_portal::PortalOptions{.https = true}};
  TestPortal untrusted_portal_{test_portal::Model{{account(password_)}},
                               test_portal::PortalOptions{.https = true,
                                                          .certificate = test_portal::ServerCertificate::Untrusted}};
  // Another host on the portal's own port, and another port on the portal's own host.
  ForeignOrigin other_host_{"127.0.0.2", portal_.port()};
  ForeignOrigin other_port_{"127.0.0.1"};
  credentials::KeyringCredentialStore store_;
  std::optional<testing::SessionEntryLock> lock_;
};

TEST_F(ProgramFaults, EveryFaultKeepsTheUsersFilesTheHistoryAndThePasswordSafe) {
  const std::string network = "Could not connect to Tavrell or read its response.";
  const std::string not_pdf = "Tavrell did not return a PDF file.";
  const std::string content_type = "Tavrell returned an unexpected invoice content type.";
  const std::string redirect = "Tavrell returned an unsupported redirect.";
  const std::string exists = "The invoice destination already exists.";
  const std::string not_regular = "An existing invoice destination is not a regular file.";
  const std::string unsafe_overview = "Could not discover invoices: Tavrell returned an unsafe order overview link.";
  const std::string all_downloaded = summary(2, 0);
  const std::string invoice_path = fmt::format("{}?j={}", invoice_route, first.id);
  const std::string detail_path = fmt::format("{}?nId={}", detail_route, first.order_nid);
  const auto on_invoice = [](Fault fault) { return std::vector<Rule>{{invoice_route, std::move(fault)}}; };
  const auto disposition = [&](std::vector<std::string> values) {
    return on_invoice(Fault{.content_disposition = std::move(values)});
  };
  const auto redirected_to = [&](std::string location) {
    return on_invoice(Fault{.redirect = Redirect::to_location(std::move(location))});
  };
  const auto overview_link = [&](std::string link) {
    // Every overview, the one read at sign-in included.
    return std::vector<Rule>{{overview_route, Fault{.body = overview_linking_to(link)}, Trigger::every()}};
  };

  const std::vector<Scenario> scenarios = {
      // The invoice response itself.
      {"a body cut off", on_invoice(Fault{.body_cut = BodyCut{BodyCut::Kind::Truncate, 6000}}), Action::NewInvoices,
       first_failed(network)},
      {"a body reset mid-way", on_invoice(Fault{.body_cut = BodyCut{BodyCut::Kind::Reset, 6000}}),
       Action::NewInvoices, first_failed(network)},
      {"a body that stalls, then breaks off",
       on_invoice(Fault{.chunk_delay = 700ms, .chunk_size = 4096, .body_cut = BodyCut{BodyCut::Kind::Reset, 8192}}),
       Action::NewInvoices, first_failed(network)},
      {"a body in one-byte chunks", on_invoice(Fault{.chunk_size = 1, .chunked_encoding = true}), Action::NewInvoices,
       all_downloaded},
      {"an HTML page announced as a PDF", on_invoice(Fault{.body = "<!DOCTYPE html><p>Anmelden</p>"}),
       Action::NewInvoices, first_failed(not_pdf)},
      {"status 204", on_invoice(Fault{.status = 204}), Action::NewInvoices,
       first_failed("Tavrell returned HTTP 204 No Content.")},
      {"status 206 with the PDF", on_invoice(Fault{.status = 206}), Action::NewInvoices,
       first_failed("Tavrell returned HTTP 206 Partial Content.")},
      {"status 500", on_invoice(Fault{.status = 500}), Action::NewInvoices,
       first_failed("Tavrell returned HTTP 500 Internal Server Error.")},
      {"HTML content type", on_invoice(Fault{.content_type = std::optional<std::string>{"text/html; charset=utf-8"}}),
       Action::NewInvoices, first_failed(content_type)},
      {"no content type", on_invoice(Fault{.content_type = std::optional<std::string>{}}), Action::NewInvoices,
       first_failed(content_type)},
      {"a PDF named application/octet-stream",
       on_invoice(Fault{.content_type = std::optional<std::string>{"application/octet-stream"}}), Action::NewInvoices,
       first_failed(content_type)},
      // Hostile file names: the invoice is still saved, under the name the program makes up.
      {"a file name climbing out", disposition({R"(attachment; filename="../Rechnung_1-2.pdf")"}),
       Action::NewInvoices, fallback_warning("the response filename was unsafe")},
      {"a file name with backslashes", disposition({R"(attachment; filename=..\Rechnung_1-2.pdf)"}),
       Action::NewInvoices, fallback_warning("the response filename was unsafe")},
      {"an absolute file name", disposition({R"(attachment; filename="/etc/Rechnung_1-2.pdf")"}),
       Action::NewInvoices, fallback_warning("the response filename was unsafe")},
      {"a drive-relative file name", disposition({R"(attachment; filename="C:Rechnung_1-2.pdf")"}),
       Action::NewInvoices, fallback_warning("the response filename format was unrecognized")},
      {"a hidden file name", disposition({R"(attachment; filename=".bashrc")"}), Action::NewInvoices,
       fallback_warning("the response filename format was unrecognized")},
      {"a file name with a line break", disposition({"attachment; filename=\"Rechnung_1-2.pdf\r\nX-Injected: 1\""}),
       Action::NewInvoices, fallback_warning("the response filename header was malformed")},
      {"a file name turned around by U+202E", disposition({"attachment; filename=\"Rechnung_\u202Efdp.2-1.pdf\""}),
       Action::NewInvoices, fallback_warning("the response filename header was malformed")},
      {"a file name of 300 bytes",
       disposition({fmt::format(R"(attachment; filename="Rechnung_{}-2.pdf")", std::string(285, '1'))}),
       Action::NewInvoices, fallback_warning("the response filename was too long")},
      {"two file names", disposition({R"(attachment; filename="Rechnung_1-2.pdf"; filename="Rechnung_3-4.pdf")"}),
       Action::NewInvoices, fallback_warning("the response included conflicting filenames")},
      {"two Content-Disposition fields",
       disposition({R"(attachment; filename="Rechnung_1-2.pdf")", R"(attachment; filename="Rechnung_1-2.pdf")"}),
       Action::NewInvoices, fallback_warning("the response included conflicting filename headers")},
      // Redirects of the invoice request: never followed off the portal.
      {"redirects that stay on the portal", on_invoice(Fault{.redirect = Redirect::chain(3)}), Action::NewInvoices,
       all_downloaded},
      {"a redirect to another invoice", redirected_to(fmt::format("{}?j={}", invoice_route, second.id)),
       Action::NewInvoices, first_failed("The invoice download URL is unsafe or malformed.")},
      {"a redirect to another host", redirected_to(foreign(other_host_) + invoice_path), Action::NewInvoices,
       first_failed(redirect)},
      {"a redirect to another port", redirected_to(foreign(other_port_) + invoice_path), Action::NewInvoices,
       first_failed(redirect)},
      {"a redirect to plain HTTP", on_invoice(Fault{.redirect = Redirect::to(Redirect::Target::PlainHttp)}),
       Action::NewInvoices, first_failed(redirect)},
      {"a redirect to plain HTTP elsewhere", redirected_to(foreign(other_host_, "http") + invoice_path),
       Action::NewInvoices, first_failed(redirect)},
      {"a redirect whose user info looks like the portal",
       redirected_to(fmt::format("https://localhost:{}@{}:{}{}", portal_.port(), other_host_.host(),
                                 other_host_.port(), invoice_path)),
       Action::NewInvoices, first_failed(redirect)},
      {"a protocol-relative redirect",
       redirected_to(fmt::format("//{}:{}{}", other_host_.host(), other_host_.port(), invoice_path)),
       Action::NewInvoices, first_failed(redirect)},
      {"a redirect with backslashes",
       redirected_to(fmt::format("\\\\{}:{}{}", other_host_.host(), other_host_.port(), invoice_path)),
       Action::NewInvoices, first_failed(redirect)},
      {"a redirect to javascript:", redirected_to("javascript:alert(1)"), Action::NewInvoices,
       first_failed(redirect)},
      // Links on the portal's pages that lead elsewhere.
      {"a detail link to another host", overview_link(foreign(other_host_) + detail_path), Action::NewInvoices,
       unsafe_overview},
      {"a detail link to another port", overview_link(foreign(other_port_) + detail_path), Action::NewInvoices,
       unsafe_overview},
      {"a protocol-relative detail link",
       overview_link(fmt::format("//{}:{}{}", other_host_.host(), other_host_.port(), detail_path)),
       Action::NewInvoices, unsafe_overview},
      {"a detail link with backslashes",
       overview_link(fmt::format("\\\\{}:{}{}", other_host_.host(), other_host_.port(), detail_path)),
       Action::NewInvoices, unsafe_overview},
      {"a detail link with user info",
       overview_link(fmt::format("https://user:secret@localhost:{}{}", portal_.port(), detail_path)),
       Action::NewInvoices, unsafe_overview},
      {"a javascript: detail link", overview_link("javascript:alert(1)"), Action::NewInvoices, unsafe_overview},
      {"misnested and unclosed markup between the order rows",
       {{overview_route, Fault{.body = overview_with_leftovers_between_rows()}, Trigger::every()}}, Action::NewInvoices,
       all_downloaded},
      // An invoice id is only ever a query value on the portal's own address.
      {"an invoice action naming another site",
       {{detail_route, Fault{.body = detail_page_with_action(foreign(other_host_) + invoice_path)}}},
       Action::NewInvoices,
       summary(1, 1) +
           fmt::format("Invoice {}{} failed: Tavrell returned HTTP 404 Not Found.", foreign(other_host_), invoice_path)},
      // The session and the connection.
      {"a session that expires at the first invoice", on_invoice(Fault{.expire_session = true}), Action::NewInvoices,
       both_failed(content_type)},
      {"a session that expires at the first detail page", {{detail_route, Fault{.expire_session = true}}},
       Action::NewInvoices,
       fmt::format("Could not discover invoices: Could not discover invoices for order {}{} ({}{}): Tavrell returned "
                   "an unrecognized page.",
                   this_year(), first.order_nid, portal_.base_url(), detail_path.substr(1))},
      {"a certificate nobody trusts", {}, Action::SignInOnly,
       network + "\r\nCause: the server's certificate is not trusted. Check the network connection and the proxy "
                 "settings.\r\nMore details are available in ",
       Standing::Nothing,
       Surroundings::UntrustedCertificate},
      // The file system.
      {"a file that cannot be written", {}, Action::NewInvoices,
       both_failed("Could not write the temporary invoice file."), Standing::Nothing, Surroundings::FileSizeLimit},
      {"a file where the year folder belongs", {}, Action::NewInvoices,
       both_failed("Could not create the invoice download directory."), Standing::FileInsteadOfYearFolder},
      {"a year folder the user may not write to", {}, Action::NewInvoices,
       both_failed("Could not create a temporary invoice file."), Standing::ReadOnlyYearFolder,
       Surroundings::UnknownUser, {}, {"invoice download failed", "error_kind=\"create_temporary_file\""}},
      {"a year folder deleted while the invoice arrives",
       on_invoice(Fault{.chunk_delay = 200ms, .chunk_size = 4096}), Action::NewInvoices,
       first_failed("Could not publish the completed invoice file."), Standing::Nothing,
       Surroundings::YearFolderRemoved, {}, {"invoice download failed", "error_kind=\"publish\""}},
      {"a file under the name", {}, Action::NewInvoices, first_failed(exists), Standing::File},
      {"a folder under the name", {}, Action::NewInvoices, first_failed(exists), Standing::Folder},
      {"a link under the name", {}, Action::NewInvoices, first_failed(exists), Standing::LinkToFile},
      {"a FIFO under the name", {}, Action::NewInvoices, first_failed(exists), Standing::Fifo},
      {"a folder under the name, again", {}, Action::YearAgain, first_failed(not_regular), Standing::Folder},
      {"a link under the name, again", {}, Action::YearAgain, first_failed(not_regular), Standing::LinkToFile},
      {"a FIFO under the name, again", {}, Action::YearAgain, first_failed(not_regular), Standing::Fifo},
      {"a file replaced by a good download", {}, Action::YearAgain, all_downloaded, Standing::File,
       Surroundings::Normal, DownloadAllowances{.replaced = {numbered_name(first)}}},
      {"a file kept when the new one breaks off", on_invoice(Fault{.body_cut = BodyCut{BodyCut::Kind::Reset, 6000}}),
       Action::YearAgain, first_failed(network), Standing::File},
      {"a history that cannot be saved", on_invoice(Fault{.head_delay = 300ms}), Action::NewInvoices,
       summary(1, 0) + fmt::format("Stopped after invoice {} because download history could not be saved: Could not "
                                   "publish the download history file.\r\nInvoices not attempted: 1",
                                   first.id),
       Standing::Nothing, Surroundings::HistoryTurnsIntoAFolder, DownloadAllowances{.unrecorded_publication = true}},
      // The credential store.
      {"a credential store that is not there", {}, Action::NewInvoices, all_downloaded, Standing::Nothing,
       Surroundings::NoCredentialStore},
  };
  std::vector<std::string> skipped;
  for (const Scenario& scenario : scenarios) {
    if (!run(scenario)) skipped.push_back(scenario.name);
  }
  if (!skipped.empty()) {
    GTEST_SKIP() << "needs root to run the program as another user, for: " << fmt::format("{}", fmt::join(skipped, "; "));
  }
}

// One text replaced by another in a page, at its first `count` occurrences.
std::string replaced(std::string page, std::string_view text, std::string_view by, std::size_t count = 1) {
  for (std::size_t done = 0; done < count; ++done) {
    const auto at = page.find(text);
    if (at == std::string::npos) throw std::logic_error(fmt::format("\"{}\" is not in the page", text));
    page.replace(at, text.size(), by);
  }
  return page;
}

// The portal's answers at sign-in, in the order overview and on a detail page, one broken
// part at a time: each ends with its own message on the terminal, the exit status of its
// stage, and the log record that names the error's kind.
TEST_F(ProgramFaults, PortalFaultsShowTheirMessageAndLeaveTheirRecord) {
  struct Row {
    std::string name;
    Rule rule;
    std::string message;
    int exit_status;
    std::vector<std::string> record;  // the parts of one log line
    std::optional<test_portal::Model> model{};  // the portal's customers, when not the usual one
    std::optional<std::size_t> peak_resident_mib_below{};  // a bound on the program's memory, when given
  };
  const auto signed_in = [](std::string_view kind, int status) {
    return std::vector<std::string>{
        fmt::format("vendor operation failed operation=\"login\" error_kind=\"{}\" http_status={}", kind, status)};
  };
  const auto listing = [](std::string_view kind) {
    return std::vector<std::string>{fmt::format("order listing failed error_kind=\"{}\" http_status=0", kind)};
  };
  const std::string location_line = "\r\nMore details are available in ";
  const auto failed = [&](std::string_view message) { return std::string(message) + location_line; };
  const auto discovery = [&](std::string_view message) { return "Could not discover invoices: " + failed(message); };
  const auto order_warning = [&](std::string_view source) {
    return fmt::format("Order warning: Could not discover invoices for order {}{} ({}konto_tracking_detail.htm?nId={}): {}",
                       this_year(), first.order_nid, portal_.base_url(), first.order_nid, source);
  };
  const auto skipped_order = [](std::string_view kind) {
    return std::vector<std::string>{"WARN tavrell_downloader::discovery: invoice action could not be discovered",
                                    fmt::format(" error_kind=\"{}\"", kind)};
  };
  const auto owner = account(password_);
  const std::string detail = test_portal::pages::detail_page(owner, &owner.orders.front());
  const std::string action = fmt::format("showRechnung('{}', '')", first.id);
  const auto detail_reads = [](std::string page) { return Rule{detail_route, Fault{.body = std::move(page)}}; };
  const std::string overview = test_portal::pages::overview_page(account(password_), 1, 50);
  test_portal::Account without_orders = account(password_);
  without_orders.orders.clear();
  const std::string empty_overview = test_portal::pages::overview_page(without_orders, 1, 50);
  const std::string disabled_next = R"(<a href="#" class="disable-paginate"><i class="fas fa-chevron-right">)";
  const auto next_to = [](int page) {
    return fmt::format(R"(<a href="/konto_tracking.htm?page={}&amp;limit=50"><i class="fas fa-chevron-right">)", page);
  };
  // The overview read at sign-in stays whole; the listing's own reads get the broken page.
  const auto listing_reads = [](std::string page) {
    return Rule{overview_route, Fault{.body = std::move(page)}, Trigger::from(2)};
  };
  const std::string unrecognized = "Tavrell returned an unrecognized page.";
  const std::string repeating = "Tavrell returned a repeating order overview link.";
  // A customer with `count` orders of today and no invoice yet, whom the portal shows
  // `page_size` orders to a page whatever the program asks for.
  const auto orders_of_today = [&](std::size_t count, std::size_t page_size) {
    test_portal::Account customer = account(password_);
    customer.orders.clear();
    for (std::size_t i = 0; i < count; ++i) {
      const std::string n = std::to_string(i);
      customer.orders.push_back({this_year() + n, "A-" + n, today(), std::nullopt, "Versendet", n, {}});
    }
    test_portal::Model model{{customer}};
    model.fixed_page_size = page_size;
    return model;
  };
  const auto over_the_limit = [](std::size_t pages, std::size_t orders) {
    return std::vector<std::string>{
        fmt::format("ERROR tavrell_downloader::vendor::orders: order listing is larger than the limit pages={} "
                    "orders={} limit_pages=1000 limit_orders=50000",
                    pages, orders)};
  };
  const Rule unchanged{overview_route, Fault{}};
  // About 1 MiB of bold tags left open past the depth limit, before the invoice action.
  const std::string action_area = R"(<div class="order-action-links mt-25">)";
  const std::string open_formatting_detail = replaced(
      detail, action_area,
      test_support::hostile_page(test_support::hostile_page_shapes().front(), 1 << 20) + action_area);

  const Row rows[] = {
      // Each step of the sign-in answering with an error status.
      {"sign-in page", {"/", Fault{.status = 500}, Trigger::only(1)},
       failed("Tavrell returned HTTP 500 Internal Server Error."), 1, signed_in("vendor_http_status", 500)},
      {"sign-in form", {"/", Fault{.status = 503}, Trigger::only(2)},
       failed("Tavrell returned HTTP 503 Service Unavailable."), 1, signed_in("vendor_http_status", 503)},
      {"account page", {overview_route, Fault{.status = 404}, Trigger::only(1)},
       failed("Tavrell returned HTTP 404 Not Found."), 1, signed_in("vendor_http_status", 404)},
      // Each structure check of the overview on its own.
      {"no overview container", listing_reads(replaced(overview, "tracking-order-container", "order-container")),
       discovery(unrecognized), 0, listing("unexpected_vendor_response")},
      {"no overview heading", listing_reads(replaced(overview, "<h1>Meine Bestellungen</h1>", "<h1>Bestellungen</h1>")),
       discovery(unrecognized), 0, listing("unexpected_vendor_response")},
      {"no search form", listing_reads(replaced(overview, R"(id="orderSearchForm")", R"(id="search")")),
       discovery(unrecognized), 0, listing("unexpected_vendor_response")},
      {"no order filter", listing_reads(replaced(overview, R"(class="order-filter")", R"(class="filter")")),
       discovery(unrecognized), 0, listing("unexpected_vendor_response")},
      {"two different next links",
       listing_reads(replaced(replaced(overview, disabled_next, next_to(2)), disabled_next, next_to(3))),
       discovery(unrecognized), 0, listing("unexpected_vendor_response")},
      {"an empty page without the empty result",
       listing_reads(replaced(empty_overview, "ERGEBNISSE (0)", "ERGEBNISSE")), discovery(unrecognized), 0,
       listing("unexpected_vendor_response")},
      {"an empty page with a next link", listing_reads(replaced(empty_overview, disabled_next, next_to(2), 2)),
       discovery(unrecognized), 0, listing("unexpected_vendor_response")},
      // Pagination that never ends: a loop back to the first page, and listings larger than
      // any customer's, one page after another or all at once.
      {"a next link back to the first page", listing_reads(replaced(overview, disabled_next, next_to(1), 2)),
       discovery(repeating), 0, listing("pagination_loop")},
      // (The thousand-and-first page is never asked for.)
      {"more overview pages than the limit", unchanged, discovery(repeating), 0, over_the_limit(1'001, 1'000),
       orders_of_today(1'001, 1)},
      {"more orders than the limit", unchanged, discovery(repeating), 0, over_the_limit(11, 50'001),
       orders_of_today(50'001, 5'000)},
      // Order rows the listing cannot take.
      {"a row without its job number", listing_reads(replaced(overview, "Auftrags-Nr.", "Auftrag")),
       discovery("An order is missing or has an invalid job number."), 0, listing("malformed_order")},
      {"a row whose detail link cannot be read",
       listing_reads(replaced(overview, fmt::format("/konto_tracking_detail.htm?nId={}", first.order_nid), "https://[")),
       discovery("An order is missing or has an invalid detail link."), 0, listing("malformed_order")},
      // Each kind of detail page that only costs its order's invoices: a warning, and the
      // batch goes on.
      {"no invoice action", detail_reads(replaced(detail, "Rechnung aufrufen", "Rechnung ansehen")),
       order_warning("The order detail page does not contain a recognized invoice action."), 0,
       skipped_order("missing_invoice_action")},
      {"an unknown handler", detail_reads(replaced(detail, "showRechnung(", "zeigeRechnung(")),
       order_warning("The order detail page contains an unrecognized invoice action."), 0,
       skipped_order("unrecognized_invoice_action")},
      {"a broken handler", detail_reads(replaced(detail, action, fmt::format("showRechnung('{}' '')", first.id))),
       order_warning("The order detail page contains a malformed invoice action."), 0,
       skipped_order("malformed_invoice_action")},
      {"a session argument", detail_reads(replaced(detail, action, fmt::format("showRechnung('{}', 'S1')", first.id))),
       order_warning("The invoice action contains an unsupported session argument."), 0,
       skipped_order("unsupported_invoice_session_argument")},
      // Markup that once made the program copy elements until it ran out of memory: the
      // action area is nested past the depth limit, and the page costs little to read.
      {"formatting elements left open past the depth limit", detail_reads(open_formatting_detail),
       order_warning("The order detail page does not contain a recognized invoice action."), 0,
       skipped_order("missing_invoice_action"), std::nullopt, 256},
  };
  const test_portal::Model usual{{account(password_)}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    portal_.faults().clear();
    portal_.faults().add(row.rule.route, row.rule.fault, row.rule.trigger);
    portal_.modify_model([&](test_portal::Model& model) { model = row.model.value_or(usual); });
    ProgramSandbox sandbox(portal_.base_url(), TestPortal::ca_file());
    // A thousand pages at the product's spacing would take minutes.
    sandbox.set_environment("TVX_TEST_REQUEST_INTERVAL_MS", "0");
    ProgramRun program_run(program, sandbox);
    if (row.exit_status == 0) {
      ASSERT_TRUE(program_run.choose("Download new invoices"));
    }
    // A thousand pages take a while on a busy machine; the deadline only guards against a hang.
    ASSERT_TRUE(program_run.expect_next(row.message, 60s));
    if (row.peak_resident_mib_below) {
      // The message comes after the page is read, while the program still runs.
      const auto peak_kib = program_run.process().peak_resident_kib();
      ASSERT_TRUE(peak_kib.has_value());
      RecordProperty("peak_resident_kib", static_cast<int>(*peak_kib));
#if !defined(__SANITIZE_ADDRESS__)
      // The sanitizer's shadow memory and quarantine say nothing about the program's own needs.
      EXPECT_LT(*peak_kib, *row.peak_resident_mib_below * 1024) << "peak resident memory of the program, KiB";
#endif
    }
    const auto status = row.exit_status == 0 ? program_run.exit() : program_run.process().wait_for_exit();
    EXPECT_EQ(status.code, row.exit_status) << program_run.text();
    const std::string log = testing::read_all_files_below(sandbox.app_paths().log_dir());
    EXPECT_TRUE(has_line_with(log, row.record)) << fmt::format("{}", fmt::join(row.record, " … ")) << " not in:\n"
                                                << log;
  }
}

}  // namespace
}  // namespace tavrell_downloader
