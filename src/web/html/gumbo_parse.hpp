#pragma once

#include <string_view>

#include "web/html/arena.hpp"

struct GumboInternalOutput;

namespace tavrell_downloader::web::html {

// The one place that runs the HTML parser: its output lives as long as this object. All of
// its memory comes from an arena, because the parser frees its trees recursively, which a
// deeply nested page would turn into a stack overflow; the arena lets the whole tree go at
// once without being walked.
class GumboParse {
 public:
  explicit GumboParse(std::string_view html);
  GumboParse(const GumboParse&) = delete;
  GumboParse& operator=(const GumboParse&) = delete;

  const GumboInternalOutput& output() const { return *output_; }

 private:
  Arena arena_;
  const GumboInternalOutput* output_;
};

}  // namespace tavrell_downloader::web::html
