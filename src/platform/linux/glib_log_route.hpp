#pragma once

namespace tavrell_downloader::platform {

// Sends every message of GLib and of the libraries built on it (libsecret, GIO's D-Bus
// code) to the program's log, with its domain and level, instead of the terminal: the
// screen shows only the program's own texts. Takes effect once per process; later calls
// do nothing. Call it before the first use of such a library.
void route_glib_log_to_application_log();

}  // namespace tavrell_downloader::platform
