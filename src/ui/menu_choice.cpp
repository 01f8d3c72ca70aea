#include "ui/menu_choice.hpp"

namespace tavrell_downloader::ui {
namespace {

struct EntryText {
  std::string_view label;
  std::string_view name;
};

// In the order of MenuChoice.
constexpr std::array<EntryText, menu_choices.size()> entry_texts = {{
    {"Download new invoices", "DownloadNew"},
    {"Download invoices for a year", "DownloadYear"},
    {"Redownload invoices for a year", "RedownloadYear"},
    {"Clear download history", "ClearHistory"},
    {"Open download folder", "OpenFolder"},
    {"Open log folder", "OpenLogFolder"},
    {"Log out", "LogOut"},
    {"Exit", "Exit"},
}};

}  // namespace

std::string_view menu_choice_label(MenuChoice choice) {
  return entry_texts[static_cast<std::size_t>(choice)].label;
}

std::string_view menu_choice_name(MenuChoice choice) {
  return entry_texts[static_cast<std::size_t>(choice)].name;
}

}  // namespace tavrell_downloader::ui
