#pragma once

#include <array>
#include <string_view>

namespace tavrell_downloader::ui {

// The menu's entries, in the order they are shown.
enum class MenuChoice {
  DownloadNew,
  DownloadYear,
  RedownloadYear,
  ClearHistory,
  OpenFolder,
  OpenLogFolder,
  LogOut,
  Exit,
};

inline constexpr std::array menu_choices = {
    MenuChoice::DownloadNew,  MenuChoice::DownloadYear, MenuChoice::RedownloadYear,
    MenuChoice::ClearHistory, MenuChoice::OpenFolder,   MenuChoice::OpenLogFolder,
    MenuChoice::LogOut,       MenuChoice::Exit,
};

// The text the user sees for the entry.
std::string_view menu_choice_label(MenuChoice choice);

// The entry's name as the log writes it, for example "DownloadYear".
std::string_view menu_choice_name(MenuChoice choice);

}  // namespace tavrell_downloader::ui
