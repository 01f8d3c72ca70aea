#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <system_error>

namespace tavrell_downloader::testing {
namespace {

std::string folder_name(std::uint64_t random) {
  static constexpr char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string name = "tvx-test-";
  for (int i = 0; i < 10; ++i, random /= 36) name.push_back(digits[random % 36]);
  return name;
}

}  // namespace

TempDir::TempDir() {
  // create_directory reports whether it made the folder, so a name that is taken, by a
  // parallel test or anyone else, is never shared; a fresh random one is tried instead.
  std::mt19937_64 generator{std::random_device{}()};
  const auto base = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    auto candidate = base / folder_name(generator());
    std::error_code error;
    if (std::filesystem::create_directory(candidate, error)) {
      path_ = std::move(candidate);
      return;
    }
    if (error) break;
  }
  ADD_FAILURE() << "could not create a temporary folder in " << base;
}

TempDir::~TempDir() {
  // Tests may leave folders without write or search permission behind; give them back
  // before removing, so that nothing stays in /tmp.
  std::error_code ignored;
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ignored);
    }
  }
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace tavrell_downloader::testing
