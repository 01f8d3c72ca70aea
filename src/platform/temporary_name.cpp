#include "platform/temporary_name.hpp"

#include <random>
#include <string_view>

namespace tavrell_downloader::platform {
namespace {

constexpr std::string_view prefix = ".tmp";
constexpr std::size_t random_characters = 6;
constexpr std::string_view alphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

}  // namespace

std::string random_temporary_name() {
  thread_local std::mt19937 generator{std::random_device{}()};
  std::uniform_int_distribution<std::size_t> pick{0, alphabet.size() - 1};
  std::string name{prefix};
  for (std::size_t i = 0; i < random_characters; ++i) name.push_back(alphabet[pick(generator)]);
  return name;
}

bool is_temporary_name(std::string_view name) {
  if (name.size() != prefix.size() + random_characters || !name.starts_with(prefix)) return false;
  return name.substr(prefix.size()).find_first_not_of(alphabet) == std::string_view::npos;
}

}  // namespace tavrell_downloader::platform
