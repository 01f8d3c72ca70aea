#pragma once

#include <cstdint>

namespace tavrell_downloader::ui {

enum class ProgressBar {
  Discovery,  // orders whose invoice links have been collected
  Download,   // invoices handled by the batch
};

// The live progress of a download command: at most one indicator at a time, each removed
// from the screen when the next one is shown or the display is cleared.
class ProgressDisplay {
 public:
  virtual ~ProgressDisplay() = default;

  // The "Listing orders…" spinner, animated on its own while the caller waits.
  virtual void show_spinner() = 0;
  // A bar of `length` steps at position 0.
  virtual void show_bar(ProgressBar bar, std::uint64_t length) = 0;
  // Moves the bar on screen; ignored while no bar is shown.
  virtual void set_position(std::uint64_t position) = 0;
  // Removes whatever indicator is on screen.
  virtual void clear() = 0;
};

}  // namespace tavrell_downloader::ui
