// The small languages inside SVG attributes: numbers, transforms, colours, CSS
// declarations in style attributes, and element names without their prefix.
#pragma once

#include <array>
#include <cmath>
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <utility>
#include <vector>

#include "HostBasic.h"
#include "simhost/Text.h"

namespace quibtool {

// An affine map: (x, y) -> (a x + c y + e, b x + d y + f), as SVG writes matrix().
struct Affine {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
  HostRealPoint Apply(double x, double y) const {
    return {HostReal(a * x + c * y + e), HostReal(b * x + d * y + f)};
  }
  void ApplyExact(double x, double y, double* ox, double* oy) const {
    *ox = a * x + c * y + e;
    *oy = b * x + d * y + f;
  }
  // this after other
  Affine Then(const Affine& o) const {
    return {o.a * a + o.c * b, o.b * a + o.d * b,       o.a * c + o.c * d,
            o.b * c + o.d * d, o.a * e + o.c * f + o.e, o.b * e + o.d * f + o.f};
  }
  std::optional<Affine> Inverse() const {
    double det = a * d - b * c;
    if (!std::isfinite(det) || std::fabs(det) < 1e-12) return std::nullopt;
    return Affine{
        d / det, -b / det, -c / det, a / det, (c * f - d * e) / det, (b * e - a * f) / det};
  }
};

// The CSS mix-blend-mode names of the host's 16 blending modes, by number.
extern const char* const kCssBlend[16];

// The element's name without its namespace prefix.
std::string LocalName(const pugi::xml_node& node);

// Visits `root` and the elements below it in document order, without recursion (a file
// may nest elements to any depth). `visit` returns false to leave an element's children
// out.
template <typename Visit>
void ForEachElement(const pugi::xml_node& root, Visit visit) {
  std::vector<pugi::xml_node> pending{root};
  while (!pending.empty()) {
    pugi::xml_node node = pending.back();
    pending.pop_back();
    if (!visit(node)) continue;
    for (pugi::xml_node child = node.last_child(); child; child = child.previous_sibling())
      if (child.type() == pugi::node_element) pending.push_back(child);
  }
}
using simhost::Trim;
// The shortest text that reads back to the same 32-bit real.
std::string Number(double value);
// Numbers of a list such as "1,2 3e1 -4"; false when something else stands in it.
bool ParseNumbers(const std::string& text, std::vector<double>* out);
// The number a text such as "150mm" starts with, if any.
std::optional<double> LeadingNumber(const std::string& text);

// CSS declarations of a style attribute, in order.
std::vector<std::pair<std::string, std::string>> ParseStyle(const std::string& style);
// Sets a property where it was given (style or attribute), else in the style.
void SetProperty(pugi::xml_node node, const char* name, const std::string& value);
// Where SetProperty puts a property: the style attribute's new text, or nothing when the
// style does not set it and the element has an attribute of that name, which takes it.
std::optional<std::string> StyleWithProperty(const std::string& style, bool hasAttribute,
                                             const char* name, const std::string& value);

// The rules of a document's <style> elements, in the subset Inkscape writes: selectors
// that are a type, a class, an id, `*`, or a type with classes and an id (`rect.a#b`),
// separated by commas; comments and @-rules are skipped, combinators leave a selector
// unmatched, `!important` is dropped.
class StyleSheet {
 public:
  StyleSheet() = default;
  explicit StyleSheet(const pugi::xml_node& root);
  // A property of an element: its style attribute, then the rules that match it (the more
  // specific, then the later, wins), then its attribute of that name. Fill and stroke are
  // inherited from the element's ancestors when none of these sets them.
  std::string Value(const pugi::xml_node& node, const char* name) const;

 private:
  struct Rule {
    std::string type, id;
    std::vector<std::string> classes;
    int specificity = 0;
    std::vector<std::pair<std::string, std::string>> declarations;
  };
  std::string Own(const pugi::xml_node& node, const char* name) const;
  std::vector<Rule> rules_;
};

// A length with its unit in points (1/72 inch), CSS's units with px as the default;
// nothing for a percentage, an unknown unit or a number that is not finite.
std::optional<double> LengthInPoints(const std::string& text);

std::optional<std::array<double, 3>> ParseColor(std::string text);
std::string HexColor(const std::array<double, 3>& rgb);
std::optional<Affine> ParseTransform(const std::string& text);

}  // namespace quibtool
