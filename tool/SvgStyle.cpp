/*
 * Parses and writes SVG presentation values: numbers, lengths, colours, transforms and inline
 * style declarations. It also resolves a property for an element from its style attribute, a small
 * CSS subset gathered from <style> elements, and its presentation attribute. A StyleSheet is built
 * from a tree's root. Own answers for one element, and Value climbs to ancestors, but only for
 * fill and stroke. SetProperty writes a value back into the style declaration or the attribute,
 * whichever already holds it, and Number and HexColor format values for writing.
 */
#include "SvgStyle.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <sstream>

namespace quibtool {

// Sixteen CSS blend-mode keywords, indexed from 0 for "normal".
const char* const kCssBlend[16] = {"normal",     "multiply",   "screen",      "overlay",
                                   "darken",     "lighten",    "color-dodge", "color-burn",
                                   "hard-light", "soft-light", "difference",  "exclusion",
                                   "hue",        "saturation", "color",       "luminosity"};

// Drops a namespace prefix: "svg:rect" gives "rect", and a name without a colon comes back whole.
std::string LocalName(const pugi::xml_node& node) {
  std::string name = node.name();
  size_t colon = name.find(':');
  return colon == std::string::npos ? name : name.substr(colon + 1);
}

// Rounds to float before printing, so the shortest float form is written: 0.1 gives "0.1" rather
// than a long double expansion. Negative zero is written as "0".
std::string Number(double value) {
  char text[32];
  auto [end, ec] = std::to_chars(text, text + sizeof text, float(value));
  (void)ec;
  std::string out(text, end);
  return out == "-0" ? "0" : out;
}

// Whitespace and commas in any number separate values, and a leading '+' is stepped over because
// from_chars rejects it. "10,-5 +3" gives 10, -5, 3, and "1-2" gives 1, -2. On the first
// unreadable or non-finite value it returns false, leaving earlier values in out. Empty text
// returns true and adds nothing.
bool ParseNumbers(const std::string& text, std::vector<double>* out) {
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end) {
    while (p < end && (std::isspace(static_cast<unsigned char>(*p)) || *p == ',')) ++p;
    if (p >= end) break;
    double value;
    const char* start = *p == '+' ? p + 1 : p;
    auto [next, ec] = std::from_chars(start, end, value);
    if (ec != std::errc() || !std::isfinite(value)) return false;
    out->push_back(value);
    p = next;
  }
  return true;
}

// Only the start must be a number, so "12px" gives 12. Empty or all-whitespace text gives nullopt.
std::optional<double> LeadingNumber(const std::string& text) {
  double value;
  std::string trimmed = Trim(text);
  const char* start = trimmed.data();
  if (!trimmed.empty() && trimmed[0] == '+') ++start;
  auto [end, ec] = std::from_chars(start, trimmed.data() + trimmed.size(), value);
  (void)end;
  if (ec != std::errc() || !std::isfinite(value)) return std::nullopt;
  return value;
}

// Splits on ';' into trimmed name/value pairs, cutting at the first colon, so "a: b:c" keeps "b:c"
// as the value. Items without a colon are dropped.
std::vector<std::pair<std::string, std::string>> ParseStyle(const std::string& style) {
  std::vector<std::pair<std::string, std::string>> declarations;
  auto add = [&](const std::string& item) {
    size_t colon = item.find(':');
    if (colon != std::string::npos)
      declarations.emplace_back(Trim(item.substr(0, colon)), Trim(item.substr(colon + 1)));
  };
  // Text is kept as written, so a ';' may end an entity reference such as &quot; rather
  // than a declaration.
  size_t start = 0;
  for (size_t at = 0; at < style.size(); ++at) {
    if (style[at] != ';') continue;
    // A ';' is treated as ending an entity when an '&' after the current declaration's start is
    // followed only by letters, digits or '#'. In font-family:&quot;A&quot; both such semicolons
    // are skipped.
    size_t amp = style.rfind('&', at);
    if (amp != std::string::npos && amp >= start && amp + 1 < at &&
        std::all_of(style.begin() + long(amp) + 1, style.begin() + long(at), [](char ch) {
          return std::isalnum(static_cast<unsigned char>(ch)) || ch == '#';
        }))
      continue;
    add(style.substr(start, at - start));
    start = at + 1;
  }
  add(style.substr(start));
  return declarations;
}

// Returns the rewritten style text, or nullopt when the style lacks the property but the element
// has it as an attribute, telling the caller to set the attribute. Every declaration of that name
// is replaced. Output is joined by ';' without spaces: "fill:red; stroke:blue" with stroke "#000"
// gives "fill:red;stroke:#000".
std::optional<std::string> StyleWithProperty(const std::string& style, bool hasAttribute,
                                             const char* name, const std::string& value) {
  auto declarations = ParseStyle(style);
  bool inStyle = false;
  for (auto& [key, old] : declarations)
    if (key == name) old = value, inStyle = true;
  if (!inStyle && hasAttribute) return std::nullopt;
  if (!inStyle) declarations.emplace_back(name, value);
  std::string text;
  for (const auto& [key, old] : declarations) text += (text.empty() ? "" : ";") + key + ":" + old;
  return text;
}

void SetProperty(pugi::xml_node node, const char* name, const std::string& value) {
  pugi::xml_attribute style = node.attribute("style");
  std::optional<std::string> text =
      StyleWithProperty(style.value(), bool(node.attribute(name)), name, value);
  if (!text) {
    node.attribute(name).set_value(value.c_str());
    return;
  }
  // A style attribute is created only when the property was in neither place.
  if (!style) style = node.append_attribute("style");
  style.set_value(text->c_str());
}

namespace {

struct NamedColor {
  const char* name;
  uint32_t rgb;
};
// Only these names are recognised; any other keyword makes ParseColor return nullopt.
const NamedColor kNamedColors[] = {
    {"black", 0x000000},     {"white", 0xffffff},   {"red", 0xff0000},     {"lime", 0x00ff00},
    {"green", 0x008000},     {"blue", 0x0000ff},    {"yellow", 0xffff00},  {"cyan", 0x00ffff},
    {"aqua", 0x00ffff},      {"magenta", 0xff00ff}, {"fuchsia", 0xff00ff}, {"gray", 0x808080},
    {"grey", 0x808080},      {"silver", 0xc0c0c0},  {"maroon", 0x800000},  {"olive", 0x808000},
    {"navy", 0x000080},      {"purple", 0x800080},  {"teal", 0x008080},    {"orange", 0xffa500},
    {"lightblue", 0xadd8e6}, {"pink", 0xffc0cb},
};

}  // namespace

namespace {

// "rect.a.b#c" as its parts; false for selectors outside the subset.
bool ParseSelector(const std::string& text, std::string* type, std::string* id,
                   std::vector<std::string>* classes) {
  // Combinators, attribute selectors and pseudo-classes are refused. An empty or "*" type matches
  // any element.
  if (text.empty() || text.find_first_of(" >+~[:") != std::string::npos) return false;
  size_t at = 0;
  while (at < text.size() && text[at] != '.' && text[at] != '#') ++at;
  *type = text.substr(0, at);
  if (*type == "*") type->clear();
  while (at < text.size()) {
    char kind = text[at];
    size_t end = text.find_first_of(".#", at + 1);
    if (end == std::string::npos) end = text.size();
    std::string name = text.substr(at + 1, end - at - 1);
    // An empty part, as in "a..b" or a trailing '.', rejects the whole selector. A later '#'
    // overwrites an earlier id.
    if (name.empty()) return false;
    if (kind == '#')
      *id = name;
    else
      classes->push_back(name);
    at = end;
  }
  return true;
}

// Matches whole whitespace-separated words of the class attribute only.
bool HasClass(const pugi::xml_node& node, const std::string& name) {
  std::stringstream in(node.attribute("class").value());
  std::string word;
  while (in >> word)
    if (word == name) return true;
  return false;
}

}  // namespace

StyleSheet::StyleSheet(const pugi::xml_node& root) {
  std::string css;
  ForEachElement(root, [&](const pugi::xml_node& node) {
    if (LocalName(node) != "style") return true;
    css += node.text().get();
    css += '\n';
    return false;
  });
  // Comments are stripped before parsing. An unclosed one removes the rest of the text.
  for (size_t open; (open = css.find("/*")) != std::string::npos;) {
    size_t close = css.find("*/", open + 2);
    css.erase(open, close == std::string::npos ? std::string::npos : close + 2 - open);
  }
  size_t at = 0;
  while (at < css.size()) {
    size_t open = css.find('{', at);
    if (open == std::string::npos) break;
    std::string selectors = Trim(css.substr(at, open - at));
    // Counting braces skips nested blocks such as @media bodies as a unit. The body excludes the
    // closing '}'.
    int depth = 1;
    size_t close = open + 1;
    for (; close < css.size() && depth > 0; ++close)
      depth += css[close] == '{' ? 1 : css[close] == '}' ? -1 : 0;
    std::string body = css.substr(open + 1, close - open - 2);
    at = close;
    // At-rules are skipped together with any rules nested inside them.
    if (selectors.empty() || selectors[0] == '@') continue;
    auto declarations = ParseStyle(body);
    for (auto& [key, value] : declarations) {
      // "!important" is removed but gives the declaration no extra weight.
      size_t important = value.find("!important");
      if (important != std::string::npos) value = Trim(value.substr(0, important));
    }
    std::stringstream list(selectors);
    std::string one;
    while (std::getline(list, one, ',')) {
      Rule rule;
      if (!ParseSelector(Trim(one), &rule.type, &rule.id, &rule.classes)) continue;
      // An id weighs 100, each class 10 and a type 1, so "rect.a" scores 11 and "#c" scores 100.
      rule.specificity =
          (rule.id.empty() ? 0 : 100) + 10 * int(rule.classes.size()) + (rule.type.empty() ? 0 : 1);
      rule.declarations = declarations;
      rules_.push_back(rule);
    }
  }
  // Later rules of equal weight win: a stable sort keeps document order among equals.
  std::stable_sort(rules_.begin(), rules_.end(),
                   [](const Rule& a, const Rule& b) { return a.specificity < b.specificity; });
}

// Inline style comes first. Then the rules are scanned in ascending weight, so the last match
// wins: the highest specificity, or the later rule among equals. The presentation attribute comes
// last. An empty value from the rules counts as unset.
std::string StyleSheet::Own(const pugi::xml_node& node, const char* name) const {
  for (const auto& [key, value] : ParseStyle(node.attribute("style").value()))
    if (key == name) return value;
  std::string fromRules;
  for (const Rule& rule : rules_) {
    if (!rule.type.empty() && rule.type != LocalName(node)) continue;
    if (!rule.id.empty() && rule.id != node.attribute("id").value()) continue;
    if (!std::all_of(rule.classes.begin(), rule.classes.end(),
                     [&](const std::string& c) { return HasClass(node, c); }))
      continue;
    for (const auto& [key, value] : rule.declarations)
      if (key == name) fromRules = value;
  }
  if (!fromRules.empty()) return fromRules;
  return Trim(node.attribute(name).value());
}

std::string StyleSheet::Value(const pugi::xml_node& node, const char* name) const {
  const bool inherited = std::strcmp(name, "fill") == 0 || std::strcmp(name, "stroke") == 0;
  // The walk ends at the first non-element node, the document itself, giving "". A rect without
  // fill inside <g fill="red"> gets "red".
  for (pugi::xml_node at = node; at.type() == pugi::node_element; at = at.parent()) {
    std::string value = Own(at, name);
    if (!value.empty() && value != "inherit") return value;
    // For properties other than fill and stroke, an element that does not set the property gives
    // "" without looking further. "inherit" still passes on to the parent.
    if (!inherited && value.empty()) return value;
  }
  return "";
}

// Bare numbers count as px, and 1px is 0.75pt (96 per inch against 72). "10mm" gives 10 × 72 /
// 25.4 ≈ 28.35. Percentages, em and unknown units give nullopt. The number is everything up to the
// last digit or '.'.
std::optional<double> LengthInPoints(const std::string& text) {
  struct Unit {
    const char* name;
    double points;
  };
  static const Unit kUnits[] = {{"", 0.75},        {"px", 0.75},      {"pt", 1}, {"pc", 12},
                                {"mm", 72 / 25.4}, {"cm", 72 / 2.54}, {"in", 72}};
  std::string trimmed = Trim(text);
  size_t end = trimmed.find_last_of("0123456789.");
  if (end == std::string::npos) return std::nullopt;
  std::vector<double> number;
  if (!ParseNumbers(trimmed.substr(0, end + 1), &number) || number.size() != 1) return std::nullopt;
  std::string unit = Trim(trimmed.substr(end + 1));
  for (const Unit& known : kUnits)
    if (unit == known.name) return number[0] * known.points;
  return std::nullopt;
}

std::optional<std::array<double, 3>> ParseColor(std::string text) {
  text = Trim(text);
  // Lower-casing accepts "#FFF" and "Red". "#abc" becomes "#aabbcc" below.
  for (char& ch : text) ch = char(std::tolower(static_cast<unsigned char>(ch)));
  auto fromHex = [](uint32_t rgb) {
    return std::array<double, 3>{((rgb >> 16) & 255) / 255.0, ((rgb >> 8) & 255) / 255.0,
                                 (rgb & 255) / 255.0};
  };
  if (!text.empty() && text[0] == '#') {
    std::string hex = text.substr(1);
    if (hex.size() == 3) hex = {hex[0], hex[0], hex[1], hex[1], hex[2], hex[2]};
    if (hex.size() != 6 || hex.find_first_not_of("0123456789abcdef") != std::string::npos)
      return std::nullopt;
    return fromHex(uint32_t(std::stoul(hex, nullptr, 16)));
  }
  if (text.rfind("rgb(", 0) == 0 && text.back() == ')') {
    std::string inner = text.substr(4, text.size() - 5);
    // A single '%' anywhere makes all three values percentages. Each channel is clamped to 0..1:
    // rgb(255,128,0) gives 1, about 0.502, 0.
    bool percent = inner.find('%') != std::string::npos;
    inner.erase(std::remove(inner.begin(), inner.end(), '%'), inner.end());
    std::vector<double> values;
    if (!ParseNumbers(inner, &values) || values.size() != 3) return std::nullopt;
    std::array<double, 3> rgb;
    for (int n = 0; n < 3; ++n) rgb[n] = std::clamp(values[n] / (percent ? 100 : 255), 0.0, 1.0);
    return rgb;
  }
  for (const NamedColor& named : kNamedColors)
    if (text == named.name) return fromHex(named.rgb);
  return std::nullopt;
}

// Each channel in 0..1 is rounded to the nearest of 0..255: 0.5 gives 0x80.
std::string HexColor(const std::array<double, 3>& rgb) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", int(std::lround(rgb[0] * 255)),
                int(std::lround(rgb[1] * 255)), int(std::lround(rgb[2] * 255)));
  return text;
}

// Empty or whitespace-only text gives the identity. An unknown name or a wrong argument count
// rejects the whole list.
std::optional<Affine> ParseTransform(const std::string& text) {
  Affine total;
  size_t at = 0;
  while (true) {
    at = text.find_first_not_of(" \t\r\n,", at);
    if (at == std::string::npos) return total;
    size_t open = text.find('(', at), close = text.find(')', at);
    if (open == std::string::npos || close == std::string::npos || close < open)
      return std::nullopt;
    std::string name = Trim(text.substr(at, open - at));
    std::vector<double> v;
    if (!ParseNumbers(text.substr(open + 1, close - open - 1), &v)) return std::nullopt;
    Affine step;
    const double rad = 3.14159265358979323846 / 180;
    if (name == "matrix" && v.size() == 6) {
      step = {v[0], v[1], v[2], v[3], v[4], v[5]};
    } else if (name == "translate" && (v.size() == 1 || v.size() == 2)) {
      step.e = v[0];
      step.f = v.size() == 2 ? v[1] : 0;
    } else if (name == "scale" && (v.size() == 1 || v.size() == 2)) {
      step.a = v[0];
      step.d = v.size() == 2 ? v[1] : v[0];
    } else if (name == "rotate" && (v.size() == 1 || v.size() == 3)) {
      double cs = std::cos(v[0] * rad), sn = std::sin(v[0] * rad);
      // Coefficients in SVG matrix order (a, b, c, d, e, f), with the angle in degrees.
      Affine rotation{cs, sn, -sn, cs, 0, 0};
      if (v.size() == 3) {
        // rotate(angle, cx, cy) turns about (cx, cy): that point is shifted to the origin, the
        // shape rotated, then the point shifted back.
        Affine to{1, 0, 0, 1, v[1], v[2]}, back{1, 0, 0, 1, -v[1], -v[2]};
        rotation = back.Then(rotation).Then(to);
      }
      step = rotation;
    } else if (name == "skewX" && v.size() == 1) {
      step.c = std::tan(v[0] * rad);
    } else if (name == "skewY" && v.size() == 1) {
      step.b = std::tan(v[0] * rad);
    } else {
      return std::nullopt;
    }
    // Listed transforms apply right to left: the first one is the outermost.
    total = step.Then(total);
    // For "translate(10) scale(2)", the point (1,0) is scaled first to (2,0), then translated to
    // (12,0).
    at = close + 1;
  }
}

}  // namespace quibtool
