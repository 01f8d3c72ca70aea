#pragma once

#include <algorithm>
#include <cstddef>

namespace tavrell_downloader::web::html {

// Copies are the nodes a parse makes that the page did not write: formatting elements
// reopened for text after markup closed them, the adoption agency's clones, a chosen
// option's content shown again in its select. A browser makes as many as the markup asks
// for, and a small page can ask for one per open formatting element before every text,
// hundreds for four bytes. A parse may make one for each eight bytes of page, and a
// thousand besides for the smallest; past that, formatting stays closed instead, so a tree
// never grows faster than the page (at most 2 nodes per byte, plus the few every page has).
class CopyAllowance {
 public:
  explicit CopyAllowance(std::size_t page_bytes) : left_(page_bytes / 8 + 1024) {}

  // Takes `copies` when that many are left; otherwise takes none.
  [[nodiscard]] bool take(std::size_t copies) {
    if (copies > left_) return false;
    left_ -= copies;
    return true;
  }

  // Takes as many of `copies` as are left, and says how many.
  [[nodiscard]] std::size_t take_up_to(std::size_t copies) {
    const std::size_t taken = std::min(copies, left_);
    left_ -= taken;
    return taken;
  }

 private:
  std::size_t left_;
};

}  // namespace tavrell_downloader::web::html
