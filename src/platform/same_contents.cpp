#include "platform/same_contents.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "error/try.hpp"
#include "platform/readable_file.hpp"

namespace tavrell_downloader::platform {
namespace {

constexpr std::size_t piece_size = 64 * 1024;

// Both readers may return less than was asked for long before the end, so each piece is
// filled up to its size or the end of its file before the pieces are compared.
template <typename Read>
std::expected<std::size_t, std::error_code> fill(std::span<char> piece, Read read) {
  std::size_t filled = 0;
  while (filled < piece.size()) {
    TRY_ASSIGN(const std::size_t count, read(piece.subspan(filled)));
    if (count == 0) break;
    filled += count;
  }
  return filled;
}

std::expected<std::uintmax_t, std::error_code> size_of(const std::filesystem::path& path) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  if (error) return std::unexpected(error);
  return size;
}

}  // namespace

std::expected<bool, std::error_code> have_same_contents(const TemporaryFile& file, const std::filesystem::path& path) {
  TRY_ASSIGN(const std::uintmax_t file_size, size_of(file.path()));
  TRY_ASSIGN(const std::uintmax_t other_size, size_of(path));
  if (file_size != other_size) return false;

  TRY_ASSIGN(auto other, ReadableFile::open(path));
  std::vector<char> ours(piece_size);
  std::vector<char> theirs(piece_size);
  std::uint64_t offset = 0;
  const auto read_ours = [&](std::span<char> rest) {
    auto count = file.read_at(offset, rest);
    if (count) offset += *count;
    return count;
  };
  const auto read_theirs = [&](std::span<char> rest) { return other.read(rest); };
  for (;;) {
    TRY_ASSIGN(const std::size_t our_count, fill(ours, read_ours));
    TRY_ASSIGN(const std::size_t their_count, fill(theirs, read_theirs));
    const auto end = ours.begin() + static_cast<std::ptrdiff_t>(our_count);
    if (our_count != their_count || !std::equal(ours.begin(), end, theirs.begin())) return false;
    if (our_count < piece_size) return true;
  }
}

}  // namespace tavrell_downloader::platform
