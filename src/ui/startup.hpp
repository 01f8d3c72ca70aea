#pragma once

#include <expected>

#include "ui/client_factory.hpp"
#include "ui/menu_error.hpp"
#include "vendor/vendor_client.hpp"

namespace tavrell_downloader::ui {

// The program from start to end, for main's arguments. Without arguments:
// logging, crash handler, login, folders, menu, shutdown, and the exit status 0 for a
// normal end, a cancelled login or Ctrl+C, 1 for a failed login, unresolvable folders or a
// failed menu. With a download option the same steps run unattended (ui/unattended_run.hpp);
// --help and --version print and end; a command line that cannot be run ends at once with
// status 2, before anything is logged or requested.
int run_program(const ClientFactory& create_client, int argc, const char* const* argv);

// Everything after the login: resolves the folders and runs the menu with the signed-in
// client, the operating system's credential store, the terminal and the file browser.
std::expected<void, MenuError> run(vendor::VendorClient client);

}  // namespace tavrell_downloader::ui
