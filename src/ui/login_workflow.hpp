#pragma once

#include <expected>

#include "credentials/credential_store.hpp"
#include "ui/client_factory.hpp"
#include "ui/login_check_error.hpp"
#include "ui/login_prompts.hpp"
#include "ui/login_service.hpp"
#include "ui/save_status.hpp"
#include "vendor/vendor_client.hpp"

namespace tavrell_downloader::ui {

struct SignedIn {
  vendor::VendorClient client;
  SaveStatus save_status;
};

// The login stage of the program: announces itself, signs in with the saved login details
// or asks for them, says how it went and returns the signed-in client. Uses the operating
// system's credential store and the terminal.
std::expected<vendor::VendorClient, LoginCheckError> login_check(const ClientFactory& create_client);

// Signs in with the saved login details when they work; otherwise asks for them.
std::expected<SignedIn, LoginCheckError> login_workflow(credentials::CredentialStore& store,
                                                        LoginPrompts& prompts, LoginService& service);

// Asks for login details and signs in with them once; with `save_after_login` they replace
// the saved ones after a successful login.
std::expected<SignedIn, LoginCheckError> login_from_prompt(credentials::CredentialStore& store,
                                                           LoginPrompts& prompts, LoginService& service,
                                                           bool save_after_login);

}  // namespace tavrell_downloader::ui
