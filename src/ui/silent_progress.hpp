#pragma once

#include <cstdint>

#include "ui/progress.hpp"

namespace tavrell_downloader::ui {

// No progress at all: an unattended run's output goes to a log or a mail, where a spinner
// or a redrawn bar would only leave escape sequences and half lines.
class SilentProgress final : public ProgressDisplay {
 public:
  void show_spinner() override {}
  void show_bar(ProgressBar, std::uint64_t) override {}
  void set_position(std::uint64_t) override {}
  void clear() override {}
};

}  // namespace tavrell_downloader::ui
