#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>
#include <vector>

namespace tavrell_downloader::web::html {

// Items stored in chunks of a fixed size. Growing never moves the items already stored nor
// holds more than one chunk of unused room, and a chunk whose items are no longer needed
// can be given back while the others stay: a parse's nodes can go chunk by chunk while
// they are copied into the finished page.
template <typename T>
class ChunkedVector {
  // Chunks are left uninitialized until an item is stored, which trivial items allow.
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

 public:
  static constexpr std::size_t chunk_size = 512;

  void push_back(const T& item) {
    if (size_ % chunk_size == 0) chunks_.emplace_back(std::allocator<T>().allocate(chunk_size));
    std::construct_at(&(*this)[size_], item);
    ++size_;
  }

  T& operator[](std::size_t index) { return chunks_[index / chunk_size][index % chunk_size]; }
  const T& operator[](std::size_t index) const { return chunks_[index / chunk_size][index % chunk_size]; }
  std::size_t size() const { return size_; }

  std::size_t chunk_count() const { return chunks_.size(); }
  static std::size_t chunk_of(std::size_t index) { return index / chunk_size; }
  // Frees the chunk's items; they must not be used again.
  void release_chunk(std::size_t chunk) { chunks_[chunk].reset(); }

 private:
  struct FreeChunk {
    void operator()(T* chunk) const { std::allocator<T>().deallocate(chunk, chunk_size); }
  };

  std::vector<std::unique_ptr<T[], FreeChunk>> chunks_;
  std::size_t size_ = 0;
};

}  // namespace tavrell_downloader::web::html
