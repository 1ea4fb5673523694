#include "SvgStyle.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <sstream>

namespace quibtool {

const char* const kCssBlend[16] = {"normal",     "multiply",   "screen",      "overlay",
                                   "darken",     "lighten",    "color-dodge", "color-burn",
                                   "hard-light", "soft-light", "difference",  "exclusion",
                                   "hue",        "saturation", "color",       "luminosity"};

std::string LocalName(const pugi::xml_node& node) {
  std::string name = node.name();
  size_t colon = name.find(':');
  return colon == std::string::npos ? name : name.substr(colon + 1);
}

std::string Trim(const std::string& text) {
  size_t begin = text.find_first_not_of(" \t\r\n");
  if (begin == std::string::npos) return "";
  size_t end = text.find_last_not_of(" \t\r\n");
  return text.substr(begin, end - begin + 1);
}

std::string Number(double value) {
  char text[32];
  auto [end, ec] = std::to_chars(text, text + sizeof text, float(value));
  (void)ec;
  std::string out(text, end);
  return out == "-0" ? "0" : out;
}

bool ParseNumbers(const std::string& text, std::vector<double>* out) {
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end) {
    while (p < end && (std::isspace(static_cast<unsigned char>(*p)) || *p == ',')) ++p;
    if (p >= end) break;
    double value;
    const char* start = *p == '+' ? p + 1 : p;
    auto [next, ec] = std::from_chars(start, end, value);
    if (ec != std::errc()) return false;
    out->push_back(value);
    p = next;
  }
  return true;
}

std::optional<double> LeadingNumber(const std::string& text) {
  double value;
  std::string trimmed = Trim(text);
  const char* start = trimmed.data();
  if (!trimmed.empty() && trimmed[0] == '+') ++start;
  auto [end, ec] = std::from_chars(start, trimmed.data() + trimmed.size(), value);
  (void)end;
  if (ec != std::errc()) return std::nullopt;
  return value;
}

std::vector<std::pair<std::string, std::string>> ParseStyle(const std::string& style) {
  std::vector<std::pair<std::string, std::string>> declarations;
  std::stringstream in(style);
  std::string item;
  while (std::getline(in, item, ';')) {
    size_t colon = item.find(':');
    if (colon == std::string::npos) continue;
    declarations.emplace_back(Trim(item.substr(0, colon)), Trim(item.substr(colon + 1)));
  }
  return declarations;
}

std::string Property(const pugi::xml_node& node, const char* name) {
  for (const auto& [key, value] : ParseStyle(node.attribute("style").value()))
    if (key == name) return value;
  return Trim(node.attribute(name).value());
}

void SetProperty(pugi::xml_node node, const char* name, const std::string& value) {
  pugi::xml_attribute style = node.attribute("style");
  auto declarations = ParseStyle(style.value());
  bool inStyle = false;
  for (auto& [key, old] : declarations)
    if (key == name) old = value, inStyle = true;
  if (!inStyle && node.attribute(name)) {
    node.attribute(name).set_value(value.c_str());
    return;
  }
  if (!inStyle) declarations.emplace_back(name, value);
  std::string text;
  for (const auto& [key, old] : declarations) text += (text.empty() ? "" : ";") + key + ":" + old;
  if (!style) style = node.append_attribute("style");
  style.set_value(text.c_str());
}

namespace {

struct NamedColor {
  const char* name;
  uint32_t rgb;
};
const NamedColor kNamedColors[] = {
    {"black", 0x000000},     {"white", 0xffffff},   {"red", 0xff0000},     {"lime", 0x00ff00},
    {"green", 0x008000},     {"blue", 0x0000ff},    {"yellow", 0xffff00},  {"cyan", 0x00ffff},
    {"aqua", 0x00ffff},      {"magenta", 0xff00ff}, {"fuchsia", 0xff00ff}, {"gray", 0x808080},
    {"grey", 0x808080},      {"silver", 0xc0c0c0},  {"maroon", 0x800000},  {"olive", 0x808000},
    {"navy", 0x000080},      {"purple", 0x800080},  {"teal", 0x008080},    {"orange", 0xffa500},
    {"lightblue", 0xadd8e6}, {"pink", 0xffc0cb},
};

}  // namespace

std::optional<std::array<double, 3>> ParseColor(std::string text) {
  text = Trim(text);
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

std::string HexColor(const std::array<double, 3>& rgb) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", int(std::lround(rgb[0] * 255)),
                int(std::lround(rgb[1] * 255)), int(std::lround(rgb[2] * 255)));
  return text;
}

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
      Affine rotation{cs, sn, -sn, cs, 0, 0};
      if (v.size() == 3) {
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
    at = close + 1;
  }
}

}  // namespace quibtool
