#include "platform/interruption.hpp"

#include <gtest/gtest.h>

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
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

// The system may hand the signal to any thread that does not hold it back (a library's
// worker, our spinner). The clean-up must still happen on the main thread, once that thread
// is done registering the file it was creating; cleaning up on the other thread would end
// the process with that file left behind.
TEST_P(InterruptedBy, CleansUpOnTheMainThreadAfterTheFileBeingCreatedIsRegistered) {
  TempDir folder;
  const int signal = GetParam();
  const auto outcome = run_in_child([&] {
    TemporaryFile invoice = written_temporary_file(folder.path());
    // Started before the main thread holds the signal back, so it does not inherit that.
    std::atomic<bool> go{false};
    std::thread other([&go, signal] {
      while (!go.load()) std::this_thread::yield();
      ::kill(::getpid(), signal);
    });
    sigset_t held;
    sigemptyset(&held);
    sigaddset(&held, signal);
    ::pthread_sigmask(SIG_BLOCK, &held, nullptr);
    // The main thread is between creating a file and registering it when the signal comes.
    const fs::path history = folder / ".tmpAAAAAA";
    std::ofstream{history} << "{}";
    go.store(true);
    other.join();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const DeleteOnInterruption registered(history);
    ::pthread_sigmask(SIG_UNBLOCK, &held, nullptr);
    std::_Exit(0);
  });
  EXPECT_EQ(outcome.signal, signal) << outcome.exit_code.value_or(-1);
  EXPECT_EQ(entry_names(folder.path()), std::vector<std::string>{});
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
