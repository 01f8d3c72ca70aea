#pragma once

#include <string_view>

namespace tavrell_downloader::ui {

// What happened to the login details after a successful login.
enum class SaveStatus {
  AlreadySaved,  // the saved details were used as they were
  Saved,         // the typed details were saved
  SessionOnly,   // the typed details are used for this run only, as the user chose
  Failed,        // the typed details were to be saved, but saving failed
};

// The variant's name as the log writes it, for example "SessionOnly".
std::string_view save_status_name(SaveStatus status);

// Tells the user how the login went: on the output stream, or on the error stream when the
// details could not be saved.
void print_save_status(SaveStatus status);

}  // namespace tavrell_downloader::ui
