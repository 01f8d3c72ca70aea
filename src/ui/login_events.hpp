#pragma once

#include <string_view>

// The log events of the login stage, shared by the interactive login and the unattended
// one, so that a search of the log finds both under one text.
namespace tavrell_downloader::ui::login_events {

inline constexpr std::string_view log_target = "tavrell_downloader::ui";
inline constexpr std::string_view started = "login started";
inline constexpr std::string_view completed = "login completed";
inline constexpr std::string_view saved_rejected = "saved login details were rejected";
inline constexpr std::string_view store_unreadable = "operating-system credential store could not be read";

}  // namespace tavrell_downloader::ui::login_events
