#include "support/shell_fakes.hpp"

#include "web/url/url.hpp"

namespace tavrell_downloader::ui::fakes {
namespace {

template <typename T>
PromptResult<T> next(std::deque<PromptResult<T>>& script) {
  if (script.empty()) return std::unexpected(terminal_failed());
  auto answer = std::move(script.front());
  script.pop_front();
  return answer;
}

}  // namespace

PromptError interrupted() { return PromptError::interrupted(); }
PromptError terminal_failed() { return PromptError::failed(std::make_error_code(std::errc::io_error)); }

std::expected<vendor::VendorClient, vendor::VendorError> FakeLoginService::login(
    const credentials::Credentials& credentials) {
  attempts.push_back(credentials);
  if (credentials != accepted) return std::unexpected(refusal);
  // A client that is never used for a request: nothing listens at this address.
  return vendor::VendorClient::with_base_url(*web::url::Url::parse("https://portal.invalid/"));
}

PromptResult<credentials::Credentials> ScriptedLoginPrompts::credentials() {
  asked.emplace_back("credentials");
  return next(typed);
}

PromptResult<bool> ScriptedLoginPrompts::session_only(std::string_view read_error_message) {
  asked.push_back("session_only: " + std::string(read_error_message));
  return next(answers);
}

PromptResult<bool> ScriptedLoginPrompts::replace_rejected() {
  asked.emplace_back("replace_rejected");
  return next(answers);
}

PromptResult<MenuChoice> ScriptedMenuPrompts::choice() {
  asked.emplace_back("choice");
  return next(choices);
}

PromptResult<std::int32_t> ScriptedMenuPrompts::year(std::int32_t max_year) {
  asked.push_back("year " + std::to_string(max_year));
  return next(years);
}

PromptResult<bool> ScriptedMenuPrompts::confirm_redownload(std::int32_t year) {
  asked.push_back("confirm_redownload " + std::to_string(year));
  return next(confirmations);
}

PromptResult<bool> ScriptedMenuPrompts::confirm_clear_history() {
  asked.emplace_back("confirm_clear_history");
  return next(confirmations);
}

}  // namespace tavrell_downloader::ui::fakes
