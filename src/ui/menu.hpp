#pragma once

#include <expected>

#include "credentials/credential_store.hpp"
#include "paths/app_paths.hpp"
#include "ui/download_command.hpp"
#include "ui/folder_opener.hpp"
#include "ui/menu_error.hpp"
#include "ui/menu_prompts.hpp"
#include "vendor/vendor_client.hpp"

namespace tavrell_downloader::ui {

// The menu loop: loads the download history once, then carries out the user's choices
// until "Exit", "Log out", Escape at the list, or a failure that ends the program. It owns
// the session and the folders for the rest of the run and lends them to one command at a
// time.
std::expected<void, MenuError> run_menu(credentials::CredentialStore& store, MenuPrompts& prompts,
                                        FolderOpener& opener, vendor::VendorClient session,
                                        paths::AppPaths paths, const DownloadCommand& download);

// Creates the invoice folder if needed and shows it.
std::expected<void, MenuError> open_download_folder(const paths::AppPaths& paths, FolderOpener& opener);

// Creates the log folder if needed and shows it.
std::expected<void, MenuError> open_log_folder(const paths::AppPaths& paths, FolderOpener& opener);

// Refuses an entry that needs the download history when it could not be loaded.
void report_unavailable_state();

}  // namespace tavrell_downloader::ui
