#include "web/html/dom_dump.hpp"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "web/ascii.hpp"

namespace tavrell_downloader::web::html {
namespace {

// SVG names are case-sensitive in the DOM; the tokenizer lowers them, the tree restores them.
constexpr std::array<std::string_view, 37> svg_tag_names = {
    "altGlyph",         "altGlyphDef",      "altGlyphItem",      "animateColor",     "animateMotion",
    "animateTransform", "clipPath",         "feBlend",           "feColorMatrix",    "feComponentTransfer",
    "feComposite",      "feConvolveMatrix", "feDiffuseLighting", "feDisplacementMap", "feDistantLight",
    "feDropShadow",     "feFlood",          "feFuncA",           "feFuncB",          "feFuncG",
    "feFuncR",          "feGaussianBlur",   "feImage",           "feMerge",          "feMergeNode",
    "feMorphology",     "feOffset",         "fePointLight",      "feSpecularLighting", "feSpotLight",
    "feTile",           "feTurbulence",     "foreignObject",     "glyphRef",         "linearGradient",
    "radialGradient",   "textPath"};

constexpr std::array<std::string_view, 58> svg_attribute_names = {
    "attributeName",    "attributeType",    "baseFrequency",    "baseProfile",      "calcMode",
    "clipPathUnits",    "diffuseConstant",  "edgeMode",         "filterUnits",      "glyphRef",
    "gradientTransform", "gradientUnits",   "kernelMatrix",     "kernelUnitLength", "keyPoints",
    "keySplines",       "keyTimes",         "lengthAdjust",     "limitingConeAngle", "markerHeight",
    "markerUnits",      "markerWidth",      "maskContentUnits", "maskUnits",        "numOctaves",
    "pathLength",       "patternContentUnits", "patternTransform", "patternUnits",  "pointsAtX",
    "pointsAtY",        "pointsAtZ",        "preserveAlpha",    "preserveAspectRatio", "primitiveUnits",
    "refX",             "refY",             "repeatCount",      "repeatDur",        "requiredExtensions",
    "requiredFeatures", "specularConstant", "specularExponent", "spreadMethod",     "startOffset",
    "stdDeviation",     "stitchTiles",      "surfaceScale",     "systemLanguage",   "tableValues",
    "targetX",          "targetY",          "textLength",       "viewBox",          "viewTarget",
    "xChannelSelector", "yChannelSelector", "zoomAndPan"};

// Attributes of SVG and MathML elements that belong to a namespace, as "prefix local".
constexpr std::array<std::pair<std::string_view, std::string_view>, 11> foreign_attributes = {{
    {"xlink:actuate", "xlink actuate"},
    {"xlink:arcrole", "xlink arcrole"},
    {"xlink:href", "xlink href"},
    {"xlink:role", "xlink role"},
    {"xlink:show", "xlink show"},
    {"xlink:title", "xlink title"},
    {"xlink:type", "xlink type"},
    {"xml:lang", "xml lang"},
    {"xml:space", "xml space"},
    {"xmlns", "xmlns xmlns"},
    {"xmlns:xlink", "xmlns xlink"},
}};

template <std::size_t size>
std::string_view case_adjusted(std::string_view name, const std::array<std::string_view, size>& names) {
  const auto found = std::find_if(names.begin(), names.end(),
                                  [&](std::string_view known) { return ascii_equal_ignoring_case(known, name); });
  return found == names.end() ? name : *found;
}

std::string element_name(const DomNode& node) {
  switch (node.name_space) {
    case Namespace::Html: return std::string(node.name());
    case Namespace::MathMl: return "math " + std::string(node.name());
    case Namespace::Svg: return "svg " + std::string(case_adjusted(node.name(), svg_tag_names));
  }
  return std::string(node.name());
}

std::string attribute_name(const DomNode& element, std::string_view name) {
  if (element.name_space == Namespace::Html) return std::string(name);
  const auto foreign = std::find_if(foreign_attributes.begin(), foreign_attributes.end(),
                                    [&](const auto& entry) { return entry.first == name; });
  if (foreign != foreign_attributes.end()) return std::string(foreign->second);
  if (element.name_space == Namespace::MathMl) return name == "definitionurl" ? "definitionURL" : std::string(name);
  return std::string(case_adjusted(name, svg_attribute_names));
}

class Dumper {
 public:
  explicit Dumper(const Dom& dom) : dom_(dom) {}

  // Walks with an explicit stack: a test page may nest deeper than the call stack allows.
  std::string dump(DomIndex parent) {
    push_children(parent, 0);
    while (!pending_.empty()) {
      const auto [node, depth] = pending_.back();
      pending_.pop_back();
      line(node, depth);
      if (const DomIndex contents = dom_.template_contents(node); contents != no_dom_node) {
        pending_.emplace_back(contents, depth + 1);
      } else {
        push_children(node, depth + 1);
      }
    }
    return std::move(out_);
  }

 private:
  void push_children(DomIndex parent, int depth) {
    for (DomIndex child = dom_[parent].last_child; child != no_dom_node; child = dom_[child].previous_sibling) {
      pending_.emplace_back(child, depth);
    }
  }

  void start_line(int depth) {
    out_ += "| ";
    out_.append(static_cast<std::size_t>(depth) * 2, ' ');
  }

  void line(DomIndex node, int depth) {
    start_line(depth);
    switch (dom_[node].kind) {
      case DomKind::Element: return element(node, depth);
      case DomKind::Text: out_ += "\"" + std::string(dom_.text(node)) + "\"\n"; return;
      case DomKind::Comment: out_ += "<!-- " + std::string(dom_.text(node)) + " -->\n"; return;
      case DomKind::Doctype: return doctype();
      case DomKind::Fragment: out_ += "content\n"; return;
      case DomKind::Document: return;
    }
  }

  void element(DomIndex node, int depth) {
    const DomNode& n = dom_[node];
    out_ += "<" + element_name(n) + ">\n";
    std::vector<std::pair<std::string, std::string_view>> attributes;
    for (const Attribute& attribute : dom_.attributes(node)) {
      attributes.emplace_back(attribute_name(n, attribute.name), attribute.value);
    }
    std::sort(attributes.begin(), attributes.end());
    for (const auto& [name, value] : attributes) {
      start_line(depth + 1);
      out_ += name + "=\"" + std::string(value) + "\"\n";
    }
  }

  void doctype() {
    const DomDoctype& doctype = dom_.doctype();
    out_ += "<!DOCTYPE " + std::string(doctype.name);
    if (!doctype.public_identifier.empty() || !doctype.system_identifier.empty()) {
      out_ += " \"" + std::string(doctype.public_identifier) + "\" \"" + std::string(doctype.system_identifier) + "\"";
    }
    out_ += ">\n";
  }

  const Dom& dom_;
  std::vector<std::pair<DomIndex, int>> pending_;  // node, depth
  std::string out_;
};

}  // namespace

std::string dump_children(const Dom& dom, DomIndex parent) { return Dumper(dom).dump(parent); }

}  // namespace tavrell_downloader::web::html
