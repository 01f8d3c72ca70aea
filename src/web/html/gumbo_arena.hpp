#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace tavrell_downloader::web::html {

// The memory of one parse. The parser frees its trees recursively, which a deeply nested
// page turns into a stack overflow; with every allocation in an arena, the whole tree goes
// at once without being walked.
class GumboArena {
 public:
  GumboArena() = default;
  GumboArena(const GumboArena&) = delete;
  GumboArena& operator=(const GumboArena&) = delete;

  void* allocate(std::size_t size);

  // The parser's allocation hooks; `userdata` is the arena.
  static void* allocate_hook(void* userdata, std::size_t size);
  static void deallocate_hook(void* userdata, void* pointer);

 private:
  std::vector<std::unique_ptr<std::byte[]>> blocks_;
  std::byte* free_ = nullptr;
  std::size_t free_size_ = 0;
};

}  // namespace tavrell_downloader::web::html
