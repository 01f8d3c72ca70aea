#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tavrell_downloader::bench {

struct Row {
  std::string figure;
  std::string measured;
  std::string goal;
  std::optional<bool> met;  // nothing: no goal to meet
  std::string setup;        // where and how it was measured
};

// The rows as one Markdown table, so that it reads in a terminal and pastes into a report.
std::string format_table(const std::vector<Row>& rows);

}  // namespace tavrell_downloader::bench
