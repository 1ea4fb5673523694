#include "SvgRead.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <set>

#include "DocumentJson.h"
#include "Librsvg.h"
#include "SvgMesh.h"
#include "SvgPicture.h"
#include "ToolError.h"

namespace quibtool {
namespace {

using simhost::kSegIMinus, simhost::kSegIPlus, simhost::kSegJMinus, simhost::kSegJPlus;

bool IsShape(const std::string& name) {
  static const char* const kShapes[] = {"rect",     "circle",  "ellipse", "line",
                                        "polyline", "polygon", "path",    "text"};
  return std::any_of(std::begin(kShapes), std::end(kShapes),
                     [&](const char* shape) { return name == shape; });
}

// Elements whose content is not drawn where it stands (or not drawn at all).
bool IsNotDrawnInPlace(const std::string& name) {
  static const char* const kSkipped[] = {
      "defs",           "script",         "style",  "metadata",      "clipPath",
      "mask",           "pattern",        "symbol", "marker",        "meshgradient",
      "linearGradient", "radialGradient", "filter", "foreignObject", "namedview"};
  return std::any_of(std::begin(kSkipped), std::end(kSkipped),
                     [&](const char* skipped) { return name == skipped; });
}

// The id a paint such as "url(#m1)" or "url('#m1') none" names, or "".
std::string PaintId(const std::string& paint) {
  if (paint.rfind("url(", 0) != 0) return "";
  size_t hash = paint.find('#'), close = paint.find(')');
  if (hash == std::string::npos || close == std::string::npos || close < hash) return "";
  std::string id = paint.substr(hash + 1, close - hash - 1);
  if (!id.empty() && (id.back() == '"' || id.back() == '\'')) id.pop_back();
  return id;
}

// The shortest text that reads back to the same double.
std::string DoubleText(double value) {
  char text[32];
  auto [end, ec] = std::to_chars(text, text + sizeof text, value);
  (void)ec;
  return std::string(text, end);
}

// A 32-bit real can hold the value.
class SvgReader {
 public:
  explicit SvgReader(const SvgSource& source) : text_(source.text), name_(source.name) {}

  [[noreturn]] void Fail(const std::string& problem) const {
    throw ToolError(kExitBadDocument, name_ + ": " + problem);
  }
  [[noreturn]] void FailAt(const pugi::xml_node& node, const std::string& problem) const {
    // pugixml points at the element's name; the element starts one byte earlier.
    ptrdiff_t offset = node.offset_debug();
    std::string where = LineColumn(text_, size_t(offset > 0 ? offset - 1 : 0));
    std::string id = node.attribute("id").value();
    Fail(where + ": <" + LocalName(node) + (id.empty() ? "" : " id=\"" + id + "\"") +
         ">: " + problem);
  }

  void Parse(Parsed* out, bool keepWhitespace) {
    ids_.clear();
    // Entity and character references are kept as written (no escapes on reading, none
    // on writing), so that a DOCTYPE's entities come back as they were; so are line ends.
    // Parsed in place, so that the tree's names and values point into a copy of the text
    // at the same offsets (MeshSources).
    out->buffer = text_;
    unsigned options = pugi::parse_full & ~pugi::parse_escapes & ~pugi::parse_eol;
    pugi::xml_parse_result result =
        out->xml.load_buffer_inplace(out->buffer.data(), out->buffer.size(),
                                     keepWhitespace ? options | pugi::parse_ws_pcdata : options);
    if (!result)
      Fail(LineColumn(text_, size_t(result.offset)) + ": malformed XML: " + result.description());
    pugi::xml_node root = out->xml.document_element();
    if (LocalName(root) != "svg") Fail("the root element is not <svg>");
    styles_ = StyleSheet(root);
    IndexIds(root);
    std::vector<PaintUse> uses = Walk(root, ReadPage(root, &out->doc));
    // Measuring shapes and the picture (SvgPicture.h) draw a copy of the tree, whose text
    // must keep its spaces.
    if (!keepWhitespace &&
        (hasText_ || std::any_of(uses.begin(), uses.end(), [&](const PaintUse& use) {
           return InBoundingBoxUnits(Chain(use.gradient));
         })))
      return Parse(out, true);
    std::map<pugi::xml_node_struct*, Affine> boxes = BoundingBoxes(out->xml, uses);
    for (const PaintUse& use : uses) {
      auto box = boxes.find(use.shape.internal_object());
      Bind(use, box == boxes.end() ? Affine{} : box->second, out);
    }
    if (out->bindings.empty()) Fail("no mesh gradient is used as a fill or stroke");
  }

 private:
  // The ids, and whether the drawing has text.
  void IndexIds(const pugi::xml_node& root) {
    hasText_ = false;
    std::vector<pugi::xml_node> pending{root};
    while (!pending.empty()) {
      pugi::xml_node node = pending.back();
      pending.pop_back();
      if (const char* id = node.attribute("id").value(); *id) ids_.emplace(id, node);
      const char* colon = std::strchr(node.name(), ':');
      hasText_ = hasText_ || std::strcmp(colon ? colon + 1 : node.name(), "text") == 0;
      for (pugi::xml_node child : node.children())
        if (child.type() == pugi::node_element) pending.push_back(child);
    }
  }

  // A number of the file that the mesh depends on: finite and within a 32-bit real.
  double Checked(const pugi::xml_node& node, const char* name, double value) const {
    if (!FitsHostReal(value)) {
      char text[32];
      std::snprintf(text, sizeof text, "%.9g", value);
      FailAt(node, std::string(name) + " is out of range (" + text + ")");
    }
    return value;
  }

  // The page in points, and the map from the root's user units to artwork coordinates:
  // the root's physical width and height (px when they have no unit) hold its viewBox,
  // scaled alike on both axes and centred, as SVG does by default.
  Affine ReadPage(const pugi::xml_node& root, simhost::Document* doc) {
    std::vector<double> box;
    bool hasBox = false;
    if (pugi::xml_attribute attr = root.attribute("viewBox")) {
      if (!ParseNumbers(attr.value(), &box) || box.size() != 4 || !(box[2] > 0 && box[3] > 0))
        FailAt(root, "cannot read viewBox \"" + std::string(attr.value()) + "\"");
      hasBox = true;
    }
    auto length = [&](const char* name, double fallback) {
      pugi::xml_attribute attr = root.attribute(name);
      if (!attr || std::strchr(attr.value(), '%')) return fallback;
      std::optional<double> points = LengthInPoints(attr.value());
      if (!points || !(*points > 0))
        FailAt(root, std::string("cannot read ") + name + " \"" + attr.value() + "\"");
      return *points;
    };
    double width = length("width", hasBox ? box[2] * 0.75 : 612);
    double height = length("height", hasBox ? box[3] * 0.75 : 792);
    if (!hasBox) box = {0, 0, width / 0.75, height / 0.75};
    rootBox_ = {box[0], box[1], box[2], box[3]};
    double scale = std::min(width / box[2], height / box[3]);
    if (!FitsHostReal(width) || !FitsHostReal(height) || !(scale > 0) || !std::isfinite(scale))
      FailAt(root, "the page size is out of range");
    double dx = (width - scale * box[2]) / 2 - scale * box[0];
    double dy = (height - scale * box[3]) / 2 - scale * box[1];
    doc->width = HostReal(width);
    doc->height = HostReal(height);
    doc->view.topLeft = {0, doc->height};
    // Scale into points, then turn y upward from the page's bottom.
    return Affine{scale, 0, 0, scale, dx, dy}.Then(Affine{1, 0, 0, -1, 0, height});
  }

  // A nested <svg>: its x, y, width and height place its viewBox in the parent's units.
  Affine Viewport(const pugi::xml_node& svg) const {
    auto number = [&](const char* name, double fallback) {
      pugi::xml_attribute attr = svg.attribute(name);
      if (!attr || std::strchr(attr.value(), '%')) return fallback;
      std::optional<double> points = LengthInPoints(attr.value());
      if (!points) FailAt(svg, std::string("cannot read ") + name + " \"" + attr.value() + "\"");
      return Checked(svg, name, *points / 0.75);
    };
    double x = number("x", 0), y = number("y", 0);
    std::vector<double> box;
    pugi::xml_attribute attr = svg.attribute("viewBox");
    if (!attr) return Affine{1, 0, 0, 1, x, y};
    if (!ParseNumbers(attr.value(), &box) || box.size() != 4 || !(box[2] > 0 && box[3] > 0))
      FailAt(svg, "cannot read viewBox \"" + std::string(attr.value()) + "\"");
    double width = number("width", box[2]), height = number("height", box[3]);
    double scale = std::min(width / box[2], height / box[3]);
    return Affine{scale,
                  0,
                  0,
                  scale,
                  x + (width - scale * box[2]) / 2 - scale * box[0],
                  y + (height - scale * box[3]) / 2 - scale * box[1]};
  }

  // A mesh gradient that paints a shape's fill or stroke, before it is read.
  struct PaintUse {
    pugi::xml_node shape, gradient;
    const char* paint;
    Affine userToArt;  // the shape's user space to artwork coordinates
  };

  // Shapes painted with mesh gradients in document order; iterative, so that nesting of
  // any depth is read.
  std::vector<PaintUse> Walk(const pugi::xml_node& root, const Affine& rootToArt) const {
    std::vector<PaintUse> uses;
    std::vector<std::pair<pugi::xml_node, Affine>> pending;
    for (pugi::xml_node child = root.last_child(); child; child = child.previous_sibling())
      pending.emplace_back(child, rootToArt);
    while (!pending.empty()) {
      auto [node, outer] = pending.back();
      pending.pop_back();
      if (node.type() != pugi::node_element) continue;
      std::string name = LocalName(node);
      if (IsNotDrawnInPlace(name)) continue;
      Affine toArt = outer;
      if (pugi::xml_attribute attr = node.attribute("transform")) {
        std::optional<Affine> own = ParseTransform(attr.value());
        if (!own) FailAt(node, "cannot read transform \"" + std::string(attr.value()) + "\"");
        toArt = own->Then(outer);
      }
      if (name == "svg") toArt = Viewport(node).Then(toArt);
      if (IsShape(name)) {
        for (const char* paint : {"fill", "stroke"}) {
          auto it = ids_.find(PaintId(styles_.Value(node, paint)));
          if (it != ids_.end() && LocalName(it->second) == "meshgradient")
            uses.push_back({node, it->second, paint, toArt});
        }
        continue;  // the text inside a text element is part of it
      }
      for (pugi::xml_node child = node.last_child(); child; child = child.previous_sibling())
        pending.emplace_back(child, toArt);
    }
    return uses;
  }

  // The gradient and those it refers to through href, in order; a loop is refused.
  std::vector<pugi::xml_node> Chain(pugi::xml_node gradient) const {
    std::vector<pugi::xml_node> chain;
    while (gradient) {
      if (std::find(chain.begin(), chain.end(), gradient) != chain.end())
        FailAt(chain.front(), "the href chain of the gradient loops back to \"" +
                                  std::string(gradient.attribute("id").value()) + "\"");
      chain.push_back(gradient);
      std::string href = gradient.attribute("xlink:href").value();
      if (href.empty()) href = gradient.attribute("href").value();
      if (href.size() < 2 || href[0] != '#') break;
      auto it = ids_.find(href.substr(1));
      gradient = it == ids_.end() ? pugi::xml_node() : it->second;
    }
    return chain;
  }

  // An attribute of the gradient or, failing that, of the gradients it refers to.
  static pugi::xml_attribute Inherited(const std::vector<pugi::xml_node>& chain, const char* name) {
    for (const pugi::xml_node& gradient : chain)
      if (pugi::xml_attribute attr = gradient.attribute(name)) return attr;
    return {};
  }

  static bool HasRows(const pugi::xml_node& gradient) {
    for (pugi::xml_node child : gradient.children())
      if (LocalName(child) == "meshrow") return true;
    return false;
  }

  double Attr(const std::vector<pugi::xml_node>& chain, const char* name) const {
    pugi::xml_attribute attr = Inherited(chain, name);
    std::vector<double> v;
    if (!attr) return 0;
    if (!ParseNumbers(attr.value(), &v) || v.size() != 1)
      FailAt(chain.front(), std::string("cannot read ") + name + " \"" + attr.value() + "\"");
    return Checked(chain.front(), name, v[0]);
  }

  static bool InBoundingBoxUnits(const std::vector<pugi::xml_node>& chain) {
    return std::string(Inherited(chain, "gradientUnits").value()) == "objectBoundingBox";
  }

  // For each shape a gradient in objectBoundingBox units paints, the map from that box
  // (0..1 on each axis) to the shape's user space. The box is the shape's geometry
  // without its stroke, as librsvg measures it in a copy of the file where the shape and
  // its groups are shown and librsvg's page coordinates are the shape's own. (librsvg
  // bounds a turned group by the box of its children's turned boxes, so the groups'
  // transforms are taken away rather than undone: what is left, the viewports of the
  // root and of nested <svg>s, only scales and shifts.)
  std::map<pugi::xml_node_struct*, Affine> BoundingBoxes(const pugi::xml_document& xml,
                                                         const std::vector<PaintUse>& uses) const {
    std::map<pugi::xml_node_struct*, pugi::xml_node> copyOf;  // the shapes measured
    std::vector<pugi::xml_node> measured;                     // in document order
    for (const PaintUse& use : uses)
      if (InBoundingBoxUnits(Chain(use.gradient)) &&
          copyOf.emplace(use.shape.internal_object(), pugi::xml_node()).second)
        measured.push_back(use.shape);
    std::map<pugi::xml_node_struct*, Affine> boxes;
    if (measured.empty()) return boxes;

    // The copy, walked beside the file; its meshes are left empty, librsvg ignores them.
    pugi::xml_document copy;
    copy.reset(xml);
    std::vector<pugi::xml_node> emptied;
    std::vector<std::pair<pugi::xml_node, pugi::xml_node>> pending{{xml, copy}};
    while (!pending.empty()) {
      auto [node, twin] = pending.back();
      pending.pop_back();
      if (auto it = copyOf.find(node.internal_object()); it != copyOf.end()) it->second = twin;
      if (LocalName(node) == "meshgradient") {
        emptied.push_back(twin);
        continue;
      }
      for (pugi::xml_node child = node.first_child(), other = twin.first_child(); child;
           child = child.next_sibling(), other = other.next_sibling())
        pending.emplace_back(child, other);
    }
    for (pugi::xml_node gradient : emptied)
      while (gradient.first_child()) gradient.remove_child(gradient.first_child());

    // The copy's root is as large as its viewBox, so that librsvg's page coordinates are
    // the root's user units less the viewBox's origin.
    const auto [boxX, boxY, boxWidth, boxHeight] = rootBox_;
    pugi::xml_node root = copy.document_element();
    for (const char* name : {"width", "height", "viewBox", "preserveAspectRatio"})
      root.remove_attribute(name);
    root.append_attribute("width") = DoubleText(boxWidth).c_str();
    root.append_attribute("height") = DoubleText(boxHeight).c_str();
    root.append_attribute("viewBox") = (DoubleText(boxX) + " " + DoubleText(boxY) + " " +
                                        DoubleText(boxWidth) + " " + DoubleText(boxHeight))
                                           .c_str();
    root.remove_attribute("transform");
    std::set<std::string> taken = TakenIds(xml.document_element());
    std::vector<std::string> measureIds;
    for (const pugi::xml_node& shape : measured) {
      pugi::xml_node twin = copyOf.at(shape.internal_object());
      Affine parentToPage;
      for (pugi::xml_node up = twin.parent(); up != root; up = up.parent()) {
        up.remove_attribute("transform");
        if (LocalName(up) == "svg") parentToPage = parentToPage.Then(Viewport(up));
      }
      std::optional<Affine> undo = parentToPage.Then(Affine{1, 0, 0, 1, -boxX, -boxY}).Inverse();
      if (!undo) FailAt(shape, "cannot measure the shape: a viewport around it is empty");
      std::string id;
      do id = "quibmesh-measured-" + std::to_string(measureIds.size() + 1);
      while (!taken.insert(id).second);
      for (const char* name : {"id", "transform"})
        if (!twin.attribute(name)) twin.append_attribute(name);
      twin.attribute("id").set_value(id.c_str());
      std::string matrix = "matrix(";
      for (double v : {undo->a, undo->b, undo->c, undo->d, undo->e, undo->f})
        matrix += DoubleText(v) + " ";
      matrix.back() = ')';
      twin.attribute("transform").set_value(matrix.c_str());
      for (pugi::xml_node up = twin; up.type() == pugi::node_element; up = up.parent())
        SetProperty(up, "display", "inline");
      measureIds.push_back("#" + id);
    }
    RsvgPtr drawing = LoadDrawing(copy, name_);
    const RsvgRectangle page{0, 0, boxWidth, boxHeight};
    for (size_t n = 0; n < measured.size(); ++n) {
      const pugi::xml_node& shape = measured[n];
      RsvgRectangle ink, logical;
      GError* error = nullptr;
      if (!rsvg_handle_get_geometry_for_layer(drawing.get(), measureIds[n].c_str(), &page, &ink,
                                              &logical, &error))
        FailAt(shape, "librsvg cannot measure the shape: " + TakeMessage(&error));
      // The measure goes through the viewports' scales and back, so a flat shape may come
      // out a hair thick.
      const double size =
          std::max({std::fabs(logical.x), std::fabs(logical.y), logical.width, logical.height});
      if (!(logical.width > 1e-9 * size && logical.height > 1e-9 * size) ||
          !FitsHostReal(logical.width) || !FitsHostReal(logical.height))
        FailAt(shape, "the shape has an empty bounding box");
      boxes[shape.internal_object()] = {logical.width, 0, 0, logical.height, logical.x, logical.y};
    }
    return boxes;
  }

  // Reads the mesh of one use; `box` maps objectBoundingBox units to the shape's user
  // space.
  void Bind(const PaintUse& use, const Affine& box, Parsed* out) {
    const pugi::xml_node& shape = use.shape;
    const pugi::xml_node& used = use.gradient;
    Binding binding;
    binding.shape = shape;
    binding.used = used;
    binding.paint = use.paint;
    std::vector<pugi::xml_node> chain = Chain(used);
    auto rows = std::find_if(chain.begin(), chain.end(), HasRows);
    if (rows == chain.end()) FailAt(used, "the mesh gradient has no rows");
    binding.rows = *rows;
    binding.bicubic = std::string(Inherited(chain, "type").value()) == "bicubic";

    Affine gradientToUser;
    if (pugi::xml_attribute attr = Inherited(chain, "gradientTransform")) {
      std::optional<Affine> own = ParseTransform(attr.value());
      if (!own) FailAt(used, "cannot read gradientTransform \"" + std::string(attr.value()) + "\"");
      gradientToUser = *own;
    }
    if (InBoundingBoxUnits(chain)) gradientToUser = gradientToUser.Then(box);
    binding.userToArt = use.userToArt;
    binding.toArt = gradientToUser.Then(binding.userToArt);

    simhost::ArtObject art;
    art.type = kHostArtTypeMesh;
    art.selected = true;
    art.id = shape.attribute("id").value();
    art.mesh = ReadMesh(*rows, Attr(chain, "x"), Attr(chain, "y"), binding.toArt);
    std::string opacity = styles_.Value(shape, "opacity");
    if (!opacity.empty()) {
      std::string digits = opacity;
      bool percent = !digits.empty() && digits.back() == '%';
      if (percent) digits.pop_back();
      std::vector<double> v;
      if (!ParseNumbers(digits, &v) || v.size() != 1)
        FailAt(shape, "cannot read opacity \"" + opacity + "\"");
      art.opacity = HostReal(std::clamp(v[0] / (percent ? 100 : 1), 0.0, 1.0));
    }
    std::string blend = styles_.Value(shape, "mix-blend-mode");
    for (int32_t mode = 0; mode < 16; ++mode)
      if (blend == kCssBlend[mode]) art.blendMode = mode;
    binding.opacity = art.opacity;
    binding.blendMode = art.blendMode;
    out->doc.art.push_back(art);
    out->bindings.push_back(binding);
  }

 public:
  // The stops of each patch, rows in order: checks the counts SVG allows.
  PatchGrid Patches(const pugi::xml_node& rows) const {
    PatchGrid grid;
    for (pugi::xml_node row : rows.children()) {
      if (LocalName(row) != "meshrow") continue;
      std::vector<std::vector<PatchStop>> patches;
      for (pugi::xml_node patch : row.children()) {
        if (LocalName(patch) != "meshpatch") continue;
        std::vector<pugi::xml_node> stops;
        for (pugi::xml_node stop : patch.children())
          if (LocalName(stop) == "stop") stops.push_back(stop);
        int r = int(grid.size()), c = int(patches.size());
        int first = r > 0 ? 1 : 0, last = c > 0 ? 2 : 3;
        int expected = last - first + 1;
        std::vector<PatchStop> sides;
        if (int(stops.size()) == expected) {
          for (int n = 0; n < expected; ++n) sides.push_back({first + n, stops[size_t(n)]});
        } else if (stops.size() == 4) {  // every side written, shared ones too
          for (int n = 0; n < 4; ++n)
            if (n >= first && n <= last) sides.push_back({n, stops[size_t(n)]});
        } else {
          FailAt(patch, "a patch in row " + std::to_string(r + 1) + ", column " +
                            std::to_string(c + 1) + " needs " + std::to_string(expected) +
                            " stops, not " + std::to_string(stops.size()));
        }
        patches.push_back(sides);
      }
      if (patches.empty()) FailAt(row, "the row has no patches");
      if (patches.size() > size_t(kMaxPatchesPerSide) || grid.size() >= size_t(kMaxPatchesPerSide))
        FailAt(row, "a mesh has at most " + std::to_string(kMaxPatchesPerSide) +
                        " rows of at most " + std::to_string(kMaxPatchesPerSide) + " patches");
      if (!grid.empty() && patches.size() != grid.front().size())
        FailAt(row, "the row has " + std::to_string(patches.size()) + " patches, the first row " +
                        std::to_string(grid.front().size()));
      grid.push_back(patches);
    }
    return grid;
  }

 private:
  // One side: control points and end, absolute, from its path relative to its start.
  struct Side {
    double x1, y1, x2, y2, x3, y3;
  };
  Side ReadSide(const pugi::xml_node& stop, double sx, double sy, bool endKnown, double ex,
                double ey) const {
    std::string path = Trim(stop.attribute("path").value());
    if (path.empty()) {
      if (!endKnown) FailAt(stop, "the stop has no path");
      return {sx + (ex - sx) / 3,
              sy + (ey - sy) / 3,
              sx + 2 * (ex - sx) / 3,
              sy + 2 * (ey - sy) / 3,
              ex,
              ey};
    }
    char command = path[0];
    std::vector<double> v;
    if (!ParseNumbers(path.substr(1), &v)) FailAt(stop, "cannot read path \"" + path + "\"");
    bool relative = command == 'l' || command == 'c';
    double ox = relative ? sx : 0, oy = relative ? sy : 0;
    if ((command == 'l' || command == 'L') && v.size() == 2) {
      double x = ox + v[0], y = oy + v[1];
      return {
          sx + (x - sx) / 3, sy + (y - sy) / 3, sx + 2 * (x - sx) / 3, sy + 2 * (y - sy) / 3, x, y};
    }
    if ((command == 'c' || command == 'C') && v.size() == 6)
      return {ox + v[0], oy + v[1], ox + v[2], oy + v[3], ox + v[4], oy + v[5]};
    FailAt(stop, "cannot read path \"" + path + "\" (one l, L, c or C segment)");
  }

  HostColor StopColor(const pugi::xml_node& stop) const {
    std::string text = styles_.Value(stop, "stop-color");
    std::array<double, 3> rgb{0, 0, 0};  // SVG's initial stop colour
    if (!text.empty()) {
      std::optional<std::array<double, 3>> parsed = ParseColor(text);
      if (!parsed) FailAt(stop, "cannot read stop-color \"" + text + "\"");
      rgb = *parsed;
    }
    HostColor color{kHostColorRGB, {}};
    for (int n = 0; n < 3; ++n) color.c[n].value = HostReal(rgb[size_t(n)]);
    return color;
  }

  simhost::Mesh ReadMesh(const pugi::xml_node& rows, double x, double y,
                         const Affine& toArt) const {
    auto grid = Patches(rows);
    simhost::Mesh mesh;
    mesh.nj = int32_t(grid.size());
    mesh.ni = int32_t(grid.front().size());
    size_t count = size_t(mesh.ni + 1) * size_t(mesh.nj + 1);
    // Work in gradient coordinates; map to artwork at the end.
    std::vector<std::array<double, 2>> anchor(count);
    std::vector<std::array<std::array<double, 2>, 4>> tangent(count);
    std::vector<bool> known(count, false), colored(count, false);
    mesh.vertices.resize(count);
    auto index = [&](int i, int j) { return size_t(i) * size_t(mesh.nj + 1) + size_t(j); };
    anchor[index(0, 0)] = {x, y};
    known[index(0, 0)] = true;

    for (int r = 0; r < mesh.nj; ++r) {
      for (int c = 0; c < mesh.ni; ++c) {
        // Start and end corners of each side, and the tangent slot at each end.
        const int from[4][2] = {{c, r}, {c + 1, r}, {c + 1, r + 1}, {c, r + 1}};
        const int leave[4] = {kSegIPlus, kSegJPlus, kSegIMinus, kSegJMinus};
        const int arrive[4] = {kSegIMinus, kSegJMinus, kSegIPlus, kSegJPlus};
        for (const PatchStop& ps : grid[size_t(r)][size_t(c)]) {
          size_t a = index(from[ps.side][0], from[ps.side][1]);
          size_t b = index(from[(ps.side + 1) % 4][0], from[(ps.side + 1) % 4][1]);
          if (!known[a]) FailAt(ps.stop, "the side starts at a corner no earlier side reached");
          Side side =
              ReadSide(ps.stop, anchor[a][0], anchor[a][1], known[b], anchor[b][0], anchor[b][1]);
          tangent[a][size_t(leave[ps.side])] = {side.x1, side.y1};
          tangent[b][size_t(arrive[ps.side])] = {side.x2, side.y2};
          if (!known[b]) {
            anchor[b] = {side.x3, side.y3};
            known[b] = true;
          }
          if (!colored[a]) {
            mesh.vertices[a].color = StopColor(ps.stop);
            colored[a] = true;
          }
        }
      }
    }
    for (int i = 0; i <= mesh.ni; ++i) {
      for (int j = 0; j <= mesh.nj; ++j) {
        size_t n = index(i, j);
        simhost::MeshVertex& vertex = mesh.vertices[n];
        vertex.anchor = toArt.Apply(anchor[n][0], anchor[n][1]);
        const bool exists[4] = {i > 0, i<mesh.ni, j> 0, j < mesh.nj};
        for (int slot = 0; slot < 4; ++slot)
          vertex.tangent[size_t(slot)] =
              exists[slot] ? toArt.Apply(tangent[n][size_t(slot)][0], tangent[n][size_t(slot)][1])
                           : vertex.anchor;
        for (const HostRealPoint& p : {vertex.anchor, vertex.tangent[0], vertex.tangent[1],
                                       vertex.tangent[2], vertex.tangent[3]})
          if (!FitsHostReal(p.h) || !FitsHostReal(p.v))
            FailAt(rows, "a point of the mesh is out of range after its transforms");
        // A vertex is smooth along an axis when its two tangents there point in opposite
        // directions on one line.
        for (int axis = 0; axis < 2; ++axis) {
          if (!exists[axis * 2] || !exists[axis * 2 + 1]) continue;
          double ux = tangent[n][size_t(axis * 2)][0] - anchor[n][0];
          double uy = tangent[n][size_t(axis * 2)][1] - anchor[n][1];
          double vx = tangent[n][size_t(axis * 2 + 1)][0] - anchor[n][0];
          double vy = tangent[n][size_t(axis * 2 + 1)][1] - anchor[n][1];
          double lengths = std::hypot(ux, uy) * std::hypot(vx, vy);
          bool smooth = lengths > 0 && std::fabs(ux * vy - uy * vx) <= 1e-4 * lengths &&
                        ux * vx + uy * vy < 0;
          vertex.smooth[size_t(axis * 2)] = vertex.smooth[size_t(axis * 2 + 1)] = smooth;
        }
      }
    }
    return mesh;
  }

  const std::string& text_;
  std::string name_;
  std::map<std::string, pugi::xml_node> ids_;
  StyleSheet styles_;
  std::array<double, 4> rootBox_{};  // the root's viewBox: x, y, width, height
  bool hasText_ = false;
};

}  // namespace

void ParseSvg(const SvgSource& source, Parsed* out, bool keepWhitespace) {
  SvgReader(source).Parse(out, keepWhitespace);
}

PatchGrid MeshPatches(const SvgSource& source, const pugi::xml_node& rows) {
  return SvgReader(source).Patches(rows);
}

std::set<std::string> TakenIds(const pugi::xml_node& root) {
  std::set<std::string> taken;
  ForEachElement(root, [&](const pugi::xml_node& node) {
    for (pugi::xml_attribute attr : node.attributes()) {
      std::string value = attr.value();
      if (std::strcmp(attr.name(), "id") == 0) taken.insert(value);
      if (value.size() > 1 && value[0] == '#') taken.insert(value.substr(1));
      for (size_t at = value.find("url("); at != std::string::npos;
           at = value.find("url(", at + 4)) {
        size_t hash = value.find('#', at), close = value.find(')', at);
        if (hash == std::string::npos || close == std::string::npos || close < hash) continue;
        std::string id = value.substr(hash + 1, close - hash - 1);
        if (!id.empty() && (id.back() == '"' || id.back() == '\'')) id.pop_back();
        taken.insert(id);
      }
    }
    return true;
  });
  return taken;
}

namespace {

// Where the tree's names and values stand in the text it was parsed from in place. A
// value may have been shortened where it stood (a line end in it becomes one space), so
// its end is the file's closing quote.
class Places {
 public:
  Places(const std::string& text, const std::string& buffer)
      : text_(text), begin_(buffer.data()), end_(begin_ + buffer.size()) {}

  // False when a pointer is not in the buffer: the parser converted the text first.
  bool known() const { return known_; }

  TextSpan Span(const pugi::xml_attribute& attr) {
    if (!attr) return {};
    uint32_t at = Offset(attr.value());
    char quote = at > 0 && at <= text_.size() ? text_[at - 1] : 0;
    size_t end = quote == '"' || quote == '\'' ? text_.find(quote, at) : std::string::npos;
    if (end == std::string::npos) known_ = false;
    return known_ ? TextSpan{at, uint32_t(end - at)} : TextSpan{};
  }
  uint32_t NameEnd(const pugi::xml_node& node) {
    return Offset(node.name()) + uint32_t(std::strlen(node.name()));
  }
  TagSpots Tag(const pugi::xml_node& node) {
    TagSpots tag;
    tag.nameEnd = NameEnd(node);
    for (pugi::xml_attribute attr : node.attributes())
      tag.attributes.emplace_back(attr.name(), Span(attr));
    return tag;
  }

 private:
  uint32_t Offset(const char* p) {
    if (p < begin_ || p > end_ || end_ - begin_ != ptrdiff_t(text_.size())) known_ = false;
    return known_ ? uint32_t(p - begin_) : 0;
  }
  const std::string& text_;
  const char* begin_;
  const char* end_;
  bool known_ = true;
};

}  // namespace

std::vector<MeshSource> MeshSources(const SvgSource& source, const Parsed& parsed,
                                    bool placesNeeded) {
  std::vector<MeshSource> meshes;
  Places places(source.text, parsed.buffer);
  for (const Binding& binding : parsed.bindings) {
    MeshSource mesh;
    mesh.opacity = binding.opacity;
    mesh.blendMode = binding.blendMode;
    mesh.toArt = binding.toArt;
    mesh.userToArt = binding.userToArt;
    mesh.ownRows = binding.rows == binding.used;
    mesh.shape = places.Tag(binding.shape);
    mesh.gradient = places.Tag(binding.used);
    if (mesh.ownRows) {
      PatchGrid grid = MeshPatches(source, binding.rows);
      size_t count = 0;
      for (const auto& row : grid)
        for (const auto& stops : row) count += stops.size();
      mesh.stops.reserve(count);
      uint32_t patch = 0;
      for (const auto& row : grid)
        for (const auto& stops : row) {
          for (const PatchStop& ps : stops)
            mesh.stops.push_back({places.NameEnd(ps.stop), patch, uint8_t(ps.side),
                                  places.Span(ps.stop.attribute("path")),
                                  places.Span(ps.stop.attribute("style")),
                                  places.Span(ps.stop.attribute("stop-color"))});
          ++patch;
        }
    }
    meshes.push_back(std::move(mesh));
  }
  if (placesNeeded && !places.known()) meshes.clear();
  return meshes;
}

SvgDocument ReadSvg(std::string text, const std::string& sourceName) {
  auto source = std::make_shared<SvgSource>(SvgSource{std::move(text), sourceName});
  Parsed parsed;
  ParseSvg(*source, &parsed, /*keepWhitespace=*/false);
  source->drawing = TakeDrawing(parsed);
  SvgDocument result;
  result.doc = std::move(parsed.doc);
  for (const Binding& binding : parsed.bindings) {
    result.gradientIds.push_back(binding.used.attribute("id").value());
    result.paints.push_back(binding.paint);
  }
  source->meshes = MeshSources(*source, parsed, /*placesNeeded=*/true);
  // The tree and its text go before the meshes are copied: a big file's tree is most of
  // what reading it holds.
  parsed.xml.reset();
  parsed.buffer = std::string();
  for (size_t k = 0; k < source->meshes.size(); ++k)
    source->meshes[k].original = result.doc.art[k].mesh;
  result.source = std::move(source);
  return result;
}

}  // namespace quibtool
