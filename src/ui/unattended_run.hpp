#pragma once

#include "logging/logging_guard.hpp"
#include "ui/client_factory.hpp"
#include "ui/command_line.hpp"

namespace tavrell_downloader::ui {

// The log events that open and close an unattended run, the one-copy lock included.
void log_unattended_start(const UnattendedCommand& command);
void log_unattended_finish(int status);

// A download started by a script or a scheduler, once the logging and the one-copy lock
// are in place: signs in with the saved login only, resolves the folders, loads the history
// and runs the download command, without a prompt, a read from standard input or anything
// drawn on the terminal. Returns the exit status (ui/exit_status.hpp).
int run_unattended(const logging::LoggingGuard& guard, const ClientFactory& create_client,
                   const UnattendedCommand& command);

}  // namespace tavrell_downloader::ui
