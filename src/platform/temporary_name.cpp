#include "platform/temporary_name.hpp"

#include <random>
#include <string_view>

namespace tavrell_downloader::platform {

std::string random_temporary_name() {
  static constexpr std::string_view alphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  thread_local std::mt19937 generator{std::random_device{}()};
  std::uniform_int_distribution<std::size_t> pick{0, alphabet.size() - 1};
  std::string name = ".tmp";
  for (int i = 0; i < 6; ++i) name.push_back(alphabet[pick(generator)]);
  return name;
}

}  // namespace tavrell_downloader::platform
