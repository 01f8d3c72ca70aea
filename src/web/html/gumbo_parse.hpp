#pragma once

#include <string_view>

#include "web/html/gumbo_arena.hpp"

struct GumboInternalOutput;

namespace tavrell_downloader::web::html {

// The one place that runs the HTML parser: its output lives as long as this object.
class GumboParse {
 public:
  explicit GumboParse(std::string_view html);
  GumboParse(const GumboParse&) = delete;
  GumboParse& operator=(const GumboParse&) = delete;

  const GumboInternalOutput& output() const { return *output_; }

 private:
  GumboArena arena_;
  const GumboInternalOutput* output_;
};

}  // namespace tavrell_downloader::web::html
