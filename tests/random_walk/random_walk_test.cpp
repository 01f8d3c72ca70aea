// A seeded random walk of a user and a changing portal: the real program (its test-portal
// build) on a pseudo-terminal against the HTTPS test portal, for as many steps as asked,
// judged after every step and every restart by a small model of what the user would see.
//
// The model's rules, one a line:
// 1. Every file below the invoice folder is byte for byte a body the portal served for the invoice filed under that name, or a file the walk planted there, unchanged.
// 2. No file disappears, and a file changes only in a confirmed redownload of its year, and then a file the history recorded for an invoice only to a body of that same invoice.
// 3. No temporary file (".tmp" and six letters or digits) is left once a run has ended or while it sits at the menu; what a SIGKILL left is gone once the next start shows the menu.
// 4. The history loads, is written in the program's own layout, and every record names the invoice's file, which holds one of that invoice's bodies.
// 5. After a "Download new invoices" on a portal that behaved, every final invoice of the recent range whose name no other invoice shares is on disk.
// 6. On a portal that behaved, a command's Found, Downloaded, Skipped, Failed and Discovery warnings counts are what the model predicts from the files and history before it.
// 7. The password is in no file below the sandbox and never on the terminal.
// 8. No request reaches another host or another port than the portal's.
// 9. Exit and Ctrl+C at a prompt end the program with status 0, a second copy is refused with status 1, and a signal during a transfer ends it by that signal (or quietly, when it met a prompt).
//
// TVX_WALK_SEED and TVX_WALK_STEPS replay a walk exactly; without a seed one is drawn and
// printed. A failing walk prints the steps up to the first broken rule, which is the
// shortest prefix of its steps that fails.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "credentials/keyring_credential_store.hpp"
#include "random_walk/walk.hpp"
#include "support/secret_service_session.hpp"
#include "support/session_entry_lock.hpp"

namespace tavrell_downloader::random_walk {
namespace {

const std::string program = TAVRELL_BINARY_DIR "/src/tvx-invoice-downloader-testportal";

TEST(RandomWalk, UsersAndPortalChangesKeepTheModelTrue) {
  TVX_REQUIRE_SECRET_SERVICE();
  ASSERT_TRUE(std::filesystem::exists(program)) << program << " is missing: build tvx-invoice-downloader-testportal";
  const testing::SessionEntryLock lock;
  credentials::KeyringCredentialStore store;
  (void)store.remove();
  walk_and_judge([](const test_portal::TestPortal& portal) { return std::make_unique<SandboxSeat>(program, portal); },
                 StepSet::All, 40);
  (void)store.remove();
}

}  // namespace
}  // namespace tavrell_downloader::random_walk
