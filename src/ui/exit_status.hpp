#pragma once

// The statuses the program ends with, as scripts and schedulers read them. A signal that
// ends the program (Ctrl+C, SIGTERM, SIGHUP) gives the shell's 128 + its number instead.
namespace tavrell_downloader::ui::exit_status {

// The run completed; every planned invoice was saved, or nothing was new.
inline constexpr int completed = 0;
// The run stopped on an error: the portal, the network, the folders or the history.
inline constexpr int failed = 1;
// The command line could not be understood; nothing was done.
inline constexpr int usage_error = 2;
// The run completed, but at least one invoice could not be saved.
inline constexpr int invoices_failed = 3;
// No saved login that works: none saved, rejected, or the credential store locked or
// unavailable.
inline constexpr int no_usable_login = 4;
// Another copy of the program is running on the same data folder.
inline constexpr int another_copy_running = 5;

}  // namespace tavrell_downloader::ui::exit_status
