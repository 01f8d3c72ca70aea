#include "portal/sessions.hpp"

#include <fmt/format.h>

#include <string_view>

namespace tavrell_downloader::test_portal {

std::string Sessions::create() {
  std::lock_guard lock(mutex_);
  std::string id = fmt::format("{:016x}{:016x}", random_(), random_());
  sessions_[id] = std::nullopt;
  return id;
}

bool Sessions::exists(const std::string& id) const {
  std::lock_guard lock(mutex_);
  return sessions_.contains(id);
}

std::optional<std::size_t> Sessions::account(const std::string& id) const {
  std::lock_guard lock(mutex_);
  auto found = sessions_.find(id);
  return found == sessions_.end() ? std::nullopt : found->second;
}

void Sessions::sign_in(const std::string& id, std::size_t account) {
  std::lock_guard lock(mutex_);
  sessions_[id] = account;
}

void Sessions::sign_out(const std::string& id) {
  std::lock_guard lock(mutex_);
  if (auto found = sessions_.find(id); found != sessions_.end()) {
    found->second.reset();
  }
}

void Sessions::forget(const std::string& id) {
  std::lock_guard lock(mutex_);
  sessions_.erase(id);
}

void Sessions::forget_all() {
  std::lock_guard lock(mutex_);
  sessions_.clear();
}

std::string session_cookie(const std::string& cookie_header) {
  const std::string_view prefix = Sessions::cookie_name;
  std::string_view rest = cookie_header;
  while (!rest.empty()) {
    const auto end = rest.find(';');
    std::string_view pair = rest.substr(0, end);
    while (!pair.empty() && pair.front() == ' ') {
      pair.remove_prefix(1);
    }
    if (pair.starts_with(prefix) && pair.size() > prefix.size() && pair[prefix.size()] == '=') {
      return std::string(pair.substr(prefix.size() + 1));
    }
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  }
  return {};
}

}  // namespace tavrell_downloader::test_portal
