#pragma once

#include <cstddef>
#include <expected>
#include <memory>
#include <string_view>

#include "web/html/compiled_selector.hpp"

namespace tavrell_downloader::web::html {

class SelectorError {
 public:
  enum class Kind {
    Syntax,        // not a selector
    Unsupported,   // a selector form this engine does not implement
    TooComplex,    // nested or chained beyond the engine's bounds
  };

  SelectorError(Kind kind, std::size_t position) : kind_(kind), position_(position) {}

  Kind kind() const { return kind_; }
  std::size_t position() const { return position_; }  // byte offset in the selector text
  std::string_view message() const;

 private:
  Kind kind_;
  std::size_t position_;
};

// A selector list compiled once and matched many times. Supported: type and "*", "#id",
// ".class", "[attr]", "[attr=value]" with an optional "i" or "s" flag, ":not(list)",
// ":scope", the descendant, ">", "+" and "~" combinators, and lists.
class Selector {
 public:
  [[nodiscard]] static std::expected<Selector, SelectorError> compile(std::string_view text);

  const SelectorList& list() const { return *list_; }

 private:
  explicit Selector(std::shared_ptr<const SelectorList> list) : list_(std::move(list)) {}

  std::shared_ptr<const SelectorList> list_;
};

}  // namespace tavrell_downloader::web::html
