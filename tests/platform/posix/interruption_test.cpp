#include "platform/interruption.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "crash_test/crash_point.hpp"
#include "platform/temporary_file.hpp"
#include "support/child_process.hpp"
#include "support/temp_dir.hpp"

namespace tavrell_downloader::platform {
namespace {

namespace fs = std::filesystem;
using testing::run_in_child;
using testing::TempDir;

std::vector<std::string> entry_names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TemporaryFile written_temporary_file(const fs::path& folder) {
  auto file = TemporaryFile::create_in(folder);
  if (!file || !file->write_all("%PDF-1.7 half of an invoice")) std::abort();
  return std::move(*file);
}

class InterruptedBy : public ::testing::TestWithParam<int> {};

// A Ctrl+C, a closed terminal or a shutdown while an invoice arrives must not leave its
// temporary file in the user's folder, and the process must still end by that signal.
TEST_P(InterruptedBy, DeletesTheUnpublishedFilesAndEndsByTheSignal) {
  TempDir folder;
  const int signal = GetParam();
  const auto outcome = run_in_child([&] {
    TemporaryFile invoice = written_temporary_file(folder.path());
    TemporaryFile history = written_temporary_file(folder.path());
    std::raise(signal);
  });
  EXPECT_EQ(outcome.signal, signal);
  EXPECT_EQ(entry_names(folder.path()), std::vector<std::string>{});
}

// Once published, the file is the user's: an interruption afterwards leaves it alone and
// deletes only the next, unpublished one.
TEST_P(InterruptedBy, KeepsAPublishedFile) {
  TempDir folder;
  const int signal = GetParam();
  const auto outcome = run_in_child([&] {
    if (!written_temporary_file(folder.path())
             .publish(folder / "Rechnung.pdf", Replace::Never, crash_test::invoice_publish_points)) {
      std::abort();
    }
    TemporaryFile next = written_temporary_file(folder.path());
    std::raise(signal);
  });
  EXPECT_EQ(outcome.signal, signal);
  EXPECT_EQ(entry_names(folder.path()), std::vector<std::string>{"Rechnung.pdf"});
}

INSTANTIATE_TEST_SUITE_P(Signals, InterruptedBy, ::testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

// With no file and no prompt to put right, the program's handlers are gone and an
// interruption is the plain default again.
TEST(InterruptionGuard, PutsThePreviousHandlersBackWhenTheLastGuardGoes) {
  const auto outcome = run_in_child([] {
    std::signal(SIGTERM, SIG_IGN);
    {
      InterruptionGuard outer;
      InterruptionGuard inner;
    }
    std::raise(SIGTERM);
  });
  EXPECT_EQ(outcome.exit_code, 0);
}

}  // namespace
}  // namespace tavrell_downloader::platform
