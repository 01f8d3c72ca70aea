#include "ui/login_workflow.hpp"

#include <string_view>

#include "credentials/keyring_credential_store.hpp"
#include "error/try.hpp"
#include "logging/event.hpp"
#include "platform/standard_output.hpp"
#include "ui/login_events.hpp"
#include "ui/terminal_prompts.hpp"
#include "ui/vendor_login.hpp"

namespace tavrell_downloader::ui {
namespace {

using login_events::log_target;

// Escape and Ctrl+C both end the login quietly; only an unusable terminal is a failure.
template <typename T>
std::expected<T, LoginCheckError> answer_of(PromptResult<T> result) {
  if (!result) {
    return std::unexpected(result.error().kind() == PromptError::Kind::Interrupted
                               ? LoginCheckError::cancelled()
                               : LoginCheckError::prompt_failed());
  }
  if (!*result) return std::unexpected(LoginCheckError::cancelled());
  return std::move(**result);
}

std::expected<SignedIn, LoginCheckError> login_with_saved(credentials::CredentialStore& store,
                                                          LoginPrompts& prompts, LoginService& service,
                                                          const credentials::Credentials& saved) {
  auto client = service.login(saved);
  if (client) return SignedIn{std::move(*client), SaveStatus::AlreadySaved};
  if (client.error().variant() != vendor::VendorError::Variant::CredentialsRejected) {
    return std::unexpected(LoginCheckError::vendor(std::move(client.error())));
  }
  logging::warn(log_target, login_events::saved_rejected);
  TRY_ASSIGN(const bool replace, answer_of(prompts.replace_rejected()));
  if (!replace) return std::unexpected(LoginCheckError::cancelled());
  return login_from_prompt(store, prompts, service, true);
}

}  // namespace

std::expected<SignedIn, LoginCheckError> login_workflow(credentials::CredentialStore& store,
                                                        LoginPrompts& prompts, LoginService& service) {
  auto saved = store.load();
  if (!saved) {
    logging::warn(log_target, login_events::store_unreadable);
    TRY_ASSIGN(const bool session_only, answer_of(prompts.session_only(saved.error().message())));
    if (!session_only) return std::unexpected(LoginCheckError::cancelled());
    return login_from_prompt(store, prompts, service, false);
  }
  if (!*saved) return login_from_prompt(store, prompts, service, true);
  return login_with_saved(store, prompts, service, **saved);
}

std::expected<SignedIn, LoginCheckError> login_from_prompt(credentials::CredentialStore& store,
                                                           LoginPrompts& prompts, LoginService& service,
                                                           bool save_after_login) {
  TRY_ASSIGN(const credentials::Credentials typed, answer_of(prompts.credentials()));
  platform::write_standard_output_line("Checking login...");
  auto client = service.login(typed);
  if (!client) return std::unexpected(LoginCheckError::vendor(std::move(client.error())));
  if (!save_after_login) return SignedIn{std::move(*client), SaveStatus::SessionOnly};
  if (!store.save(typed)) {
    logging::warn(log_target, "login details could not be saved");
    return SignedIn{std::move(*client), SaveStatus::Failed};
  }
  return SignedIn{std::move(*client), SaveStatus::Saved};
}

std::expected<vendor::VendorClient, LoginCheckError> login_check(const ClientFactory& create_client) {
  logging::info(log_target, login_events::started);
  platform::write_standard_output_line("Tavrell login check\n");
  credentials::KeyringCredentialStore store;
  TerminalPrompts prompts;
  VendorLogin service(create_client);
  TRY_ASSIGN(SignedIn signed_in, login_workflow(store, prompts, service));
  print_save_status(signed_in.save_status);
  logging::info(log_target, login_events::completed,
                {{"save_status", logging::display(save_status_name(signed_in.save_status))}});
  return std::move(signed_in.client);
}

}  // namespace tavrell_downloader::ui
