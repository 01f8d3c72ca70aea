#pragma once

// Scripted stand-ins for the shell's seams (prompts, login service, credential store,
// folder opener), so that the workflows run without a terminal, a portal or a desktop.

#include <deque>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "credentials/credential_store.hpp"
#include "ui/folder_opener.hpp"
#include "ui/login_prompts.hpp"
#include "ui/login_service.hpp"
#include "ui/menu_prompts.hpp"

namespace tavrell_downloader::ui::fakes {

class MemoryCredentialStore final : public credentials::CredentialStore {
 public:
  std::expected<std::optional<credentials::Credentials>, credentials::CredentialReadError> stored = std::nullopt;
  bool saving_fails = false;
  bool removing_fails = false;
  int saves = 0;

  std::expected<std::optional<credentials::Credentials>, credentials::CredentialReadError> load() override {
    return stored;
  }
  std::expected<void, credentials::CredentialWriteError> save(const credentials::Credentials& credentials) override {
    ++saves;
    if (saving_fails) return std::unexpected(credentials::CredentialWriteError{});
    stored = credentials;
    return {};
  }
  std::expected<void, credentials::CredentialDeleteError> remove() override {
    if (removing_fails) return std::unexpected(credentials::CredentialDeleteError{});
    stored = std::nullopt;
    return {};
  }
};

// Answers in the order given; asking more than was scripted fails the prompt.
class ScriptedLoginPrompts final : public LoginPrompts {
 public:
  std::deque<PromptResult<credentials::Credentials>> typed;
  std::deque<PromptResult<bool>> answers;
  std::vector<std::string> asked;  // "credentials", "session_only: <message>", "replace_rejected"

  PromptResult<credentials::Credentials> credentials() override;
  PromptResult<bool> session_only(std::string_view read_error_message) override;
  PromptResult<bool> replace_rejected() override;
};

// Accepts exactly the `accepted` login; every other one gets `refusal`.
class FakeLoginService final : public LoginService {
 public:
  credentials::Credentials accepted;
  vendor::VendorError refusal = vendor::VendorError::credentials_rejected();
  std::vector<credentials::Credentials> attempts;

  std::expected<vendor::VendorClient, vendor::VendorError> login(const credentials::Credentials& credentials) override;
};

class ScriptedMenuPrompts final : public MenuPrompts {
 public:
  std::deque<PromptResult<MenuChoice>> choices;
  std::deque<PromptResult<std::int32_t>> years;
  std::deque<PromptResult<bool>> confirmations;
  std::vector<std::string> asked;

  PromptResult<MenuChoice> choice() override;
  PromptResult<std::int32_t> year(std::int32_t max_year) override;
  PromptResult<bool> confirm_redownload(std::int32_t year) override;
  PromptResult<bool> confirm_clear_history() override;
};

class RecordingFolderOpener final : public FolderOpener {
 public:
  std::optional<std::error_code> failure;
  std::vector<std::filesystem::path> opened;

  std::expected<void, std::error_code> open(const std::filesystem::path& folder) override {
    opened.push_back(folder);
    if (failure) return std::unexpected(*failure);
    return {};
  }
};

PromptError interrupted();
PromptError terminal_failed();

}  // namespace tavrell_downloader::ui::fakes
