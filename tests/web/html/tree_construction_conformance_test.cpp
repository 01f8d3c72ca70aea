// Runs every tree-construction case of the html5lib tests (document and fragment cases,
// scripting disabled) through the parser and compares the tree, node for node, with the
// expected dump.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "web/ascii.hpp"
#include "web/html/arena.hpp"
#include "web/html/dom.hpp"
#include "web/html/dom_dump.hpp"
#include "web/html/tree_builder.hpp"

namespace tavrell_downloader::web::html {
namespace {

const std::filesystem::path cases_folder =
    std::filesystem::path(TAVRELL_SHARED_DIR) / "conformance" / "html5lib-tests" / "tree-construction";

// Cases this parser is known to answer differently, each with its reason.
const std::set<std::string> known_differences = {};

struct Case {
  std::string name;  // file#number
  std::string data;
  std::optional<std::string> context;  // "td", "svg path", "math mi"
  bool needs_scripting = false;
  std::string expected;
};

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string_view between(std::string_view text, std::string_view from, std::string_view to) {
  const std::size_t start = text.find(from);
  if (start == std::string_view::npos) return {};
  const std::size_t end = text.find(to, start + from.size());
  return text.substr(start + from.size(), end == std::string_view::npos ? std::string_view::npos
                                                                         : end - start - from.size());
}

// One test is "#data", "#errors" (and maybe "#new-errors"), maybe "#document-fragment" and
// "#script-off"/"#script-on", then "#document"; tests are separated by an empty line.
Case read_case(std::string name, std::string_view text) {
  Case c;
  c.name = std::move(name);
  // The data may be empty, in which case "#errors" follows "#data" directly.
  const std::size_t errors = text.find("\n#errors\n", 5);
  c.data = errors <= 6 ? std::string() : std::string(text.substr(6, errors - 6));  // after "#data\n"
  const std::string_view rest = text.substr(errors);
  const std::size_t document = rest.find("\n#document\n");
  const std::string_view header = rest.substr(0, document);
  if (header.find("\n#document-fragment\n") != std::string_view::npos) {
    c.context = std::string(between(header, "\n#document-fragment\n", "\n"));
  }
  c.needs_scripting = header.find("\n#script-on") != std::string_view::npos;
  std::string expected(rest.substr(document + 11));
  while (!expected.empty() && expected.back() == '\n') expected.pop_back();
  c.expected = expected + "\n";
  return c;
}

std::vector<Case> read_cases(const std::filesystem::path& file) {
  const std::string text = read_file(file);
  std::vector<Case> cases;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t next = text.find("\n\n#data\n", start);
    const std::size_t end = next == std::string::npos ? text.size() : next + 1;
    cases.push_back(read_case(file.filename().string() + "#" + std::to_string(cases.size() + 1),
                              std::string_view(text).substr(start, end - start)));
    start = next == std::string::npos ? text.size() : next + 2;
  }
  return cases;
}

// `name` is lower case already: "svg foreignobject".
FragmentContext fragment_context(std::string_view name) {
  if (name.starts_with("svg ")) return {Namespace::Svg, name.substr(4)};
  if (name.starts_with("math ")) return {Namespace::MathMl, name.substr(5)};
  return {Namespace::Html, name};
}

std::string parse_and_dump(const Case& c) {
  Arena strings;
  Dom dom(strings);
  std::string context = c.context.value_or("");
  std::transform(context.begin(), context.end(), context.begin(), [](char x) { return ascii_lower(x); });
  const ParsedHtml parsed =
      c.context ? parse_html_fragment(c.data, fragment_context(context), dom) : parse_html(c.data, dom);
  return dump_children(dom, parsed.root);
}

TEST(TreeConstructionConformance, Html5libCases) {
  if (!std::filesystem::is_directory(cases_folder)) {
    GTEST_SKIP() << "no html5lib tree-construction data at " << cases_folder;
  }
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(cases_folder)) {
    if (entry.path().extension() == ".dat") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  int passed = 0;
  int failed = 0;
  int skipped = 0;
  std::set<std::string> unexpected_passes;
  for (const auto& file : files) {
    for (const Case& c : read_cases(file)) {
      if (c.needs_scripting) {
        ++skipped;
        continue;
      }
      const std::string actual = parse_and_dump(c);
      const bool known = known_differences.contains(c.name);
      if (actual == c.expected) {
        ++passed;
        if (known) unexpected_passes.insert(c.name);
        continue;
      }
      ++failed;
      if (!known) {
        ADD_FAILURE() << c.name << (c.context ? " (fragment of " + *c.context + ")" : "") << "\n"
                      << c.data << "\nexpected:\n" << c.expected << "actual:\n" << actual;
      }
    }
  }
  std::cout << "html5lib tree construction: " << passed << " of " << passed + failed << " cases pass, "
            << skipped << " need scripting and are skipped\n";
  EXPECT_TRUE(unexpected_passes.empty()) << "listed as differing but now pass: " << *unexpected_passes.begin();
}

}  // namespace
}  // namespace tavrell_downloader::web::html
