#include "SvgRead.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>

#include "DocumentJson.h"
#include "SvgMesh.h"
#include "ToolError.h"

namespace quibtool {
namespace {

using simhost::kSegIMinus, simhost::kSegIPlus, simhost::kSegJMinus, simhost::kSegJPlus;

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

  void Parse(Parsed* out) {
    ids_.clear();
    pugi::xml_parse_result result =
        out->xml.load_buffer(text_.data(), text_.size(), pugi::parse_full | pugi::parse_ws_pcdata);
    if (!result)
      Fail(LineColumn(text_, size_t(result.offset)) + ": malformed XML: " + result.description());
    pugi::xml_node root = out->xml.document_element();
    if (LocalName(root) != "svg") Fail("the root element is not <svg>");
    ReadPage(root, &out->doc);
    IndexIds(root);
    Walk(root, Affine{}, out);
    if (out->bindings.empty()) Fail("no mesh gradient is used as a fill");
  }

 private:
  void IndexIds(const pugi::xml_node& node) {
    for (pugi::xml_node child : node.children()) {
      if (child.type() != pugi::node_element) continue;
      if (const char* id = child.attribute("id").value(); *id) ids_.emplace(id, child);
      IndexIds(child);
    }
  }

  void ReadPage(const pugi::xml_node& root, simhost::Document* doc) {
    std::vector<double> box;
    if (ParseNumbers(root.attribute("viewBox").value(), &box) && box.size() == 4 && box[2] > 0 &&
        box[3] > 0) {
      viewX_ = box[0];
      viewY_ = box[1];
      doc->width = HostReal(box[2]);
      doc->height = HostReal(box[3]);
    } else {
      std::optional<double> w = LeadingNumber(root.attribute("width").value());
      std::optional<double> h = LeadingNumber(root.attribute("height").value());
      doc->width = !w || *w <= 0 ? 612 : HostReal(*w);
      doc->height = !h || *h <= 0 ? 792 : HostReal(*h);
    }
    viewBottom_ = viewY_ + doc->height;
    doc->view.topLeft = {0, doc->height};
  }

  // Shapes in document order, each with the transform of its user space.
  void Walk(const pugi::xml_node& node, const Affine& outer, Parsed* out) {
    for (pugi::xml_node child : node.children()) {
      if (child.type() != pugi::node_element) continue;
      std::string name = LocalName(child);
      if (name == "defs" || name == "script" || name == "style" || name == "metadata" ||
          name == "clipPath" || name == "mask" || name == "pattern" || name == "symbol" ||
          name == "marker" || name == "meshgradient" || name == "linearGradient" ||
          name == "radialGradient")
        continue;
      Affine transform = outer;
      if (pugi::xml_attribute attr = child.attribute("transform")) {
        std::optional<Affine> own = ParseTransform(attr.value());
        if (!own) FailAt(child, "cannot read transform \"" + std::string(attr.value()) + "\"");
        transform = own->Then(outer);
      }
      std::string fill = Property(child, "fill");
      if (fill.rfind("url(", 0) == 0) {
        size_t hash = fill.find('#'), close = fill.find(')');
        if (hash != std::string::npos && close != std::string::npos && close > hash) {
          std::string id = fill.substr(hash + 1, close - hash - 1);
          if (!id.empty() && (id.back() == '"' || id.back() == '\'')) id.pop_back();
          auto it = ids_.find(id);
          if (it != ids_.end() && LocalName(it->second) == "meshgradient")
            Bind(child, it->second, transform, out);
        }
      }
      Walk(child, transform, out);
    }
  }

  // An attribute of the gradient or, failing that, of the gradients it refers to.
  pugi::xml_attribute Inherited(pugi::xml_node gradient, const char* name) const {
    for (int depth = 0; gradient && depth < 32; ++depth) {
      if (pugi::xml_attribute attr = gradient.attribute(name)) return attr;
      gradient = Referenced(gradient);
    }
    return {};
  }

  pugi::xml_node Referenced(const pugi::xml_node& gradient) const {
    std::string href = gradient.attribute("xlink:href").value();
    if (href.empty()) href = gradient.attribute("href").value();
    if (href.size() < 2 || href[0] != '#') return {};
    auto it = ids_.find(href.substr(1));
    return it == ids_.end() ? pugi::xml_node() : it->second;
  }

  static bool HasRows(const pugi::xml_node& gradient) {
    for (pugi::xml_node child : gradient.children())
      if (LocalName(child) == "meshrow") return true;
    return false;
  }

  double Attr(const pugi::xml_node& gradient, const char* name) const {
    pugi::xml_attribute attr = Inherited(gradient, name);
    std::vector<double> v;
    if (!attr) return 0;
    if (!ParseNumbers(attr.value(), &v) || v.size() != 1)
      FailAt(gradient, std::string("cannot read ") + name + " \"" + attr.value() + "\"");
    return v[0];
  }

  Affine BoundingBox(const pugi::xml_node& shape) const {
    auto num = [&](const char* name) {
      return LeadingNumber(shape.attribute(name).value()).value_or(0.0);
    };
    std::string kind = LocalName(shape);
    double x = 0, y = 0, w = 0, h = 0;
    if (kind == "rect" || kind == "image") {
      x = num("x"), y = num("y"), w = num("width"), h = num("height");
    } else if (kind == "circle") {
      double r = num("r");
      x = num("cx") - r, y = num("cy") - r, w = h = 2 * r;
    } else if (kind == "ellipse") {
      double rx = num("rx"), ry = num("ry");
      x = num("cx") - rx, y = num("cy") - ry, w = 2 * rx, h = 2 * ry;
    } else {
      FailAt(shape,
             "a mesh gradient in objectBoundingBox units is read only on rect, circle, "
             "ellipse and image");
    }
    if (!(w > 0 && h > 0)) FailAt(shape, "the shape has an empty bounding box");
    return {w, 0, 0, h, x, y};
  }

  void Bind(const pugi::xml_node& shape, const pugi::xml_node& used, const Affine& userToRoot,
            Parsed* out) {
    Binding binding;
    binding.shape = shape;
    binding.used = used;
    pugi::xml_node rows = used;
    for (int depth = 0; rows && !HasRows(rows) && depth < 32; ++depth) rows = Referenced(rows);
    if (!rows || !HasRows(rows)) FailAt(used, "the mesh gradient has no rows");
    binding.rows = rows;

    Affine gradientToUser;
    if (pugi::xml_attribute attr = Inherited(used, "gradientTransform")) {
      std::optional<Affine> own = ParseTransform(attr.value());
      if (!own) FailAt(used, "cannot read gradientTransform \"" + std::string(attr.value()) + "\"");
      gradientToUser = *own;
    }
    if (std::string(Inherited(used, "gradientUnits").value()) == "objectBoundingBox")
      gradientToUser = gradientToUser.Then(BoundingBox(shape));
    Affine flip{1, 0, 0, -1, -viewX_, viewBottom_};
    binding.userToArt = userToRoot.Then(flip);
    binding.toArt = gradientToUser.Then(binding.userToArt);

    simhost::ArtObject art;
    art.type = kHostArtTypeMesh;
    art.selected = true;
    art.id = shape.attribute("id").value();
    art.mesh = ReadMesh(rows, Attr(used, "x"), Attr(used, "y"), binding.toArt);
    binding.original = art.mesh;
    std::string opacity = Property(shape, "opacity");
    std::vector<double> v;
    if (!opacity.empty() && ParseNumbers(opacity, &v) && v.size() == 1)
      art.opacity = HostReal(std::clamp(v[0], 0.0, 1.0));
    std::string blend = Property(shape, "mix-blend-mode");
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
    std::string text = Property(stop, "stop-color");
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
  double viewX_ = 0, viewY_ = 0, viewBottom_ = 0;
};

}  // namespace

void ParseSvg(const SvgSource& source, Parsed* out) { SvgReader(source).Parse(out); }

PatchGrid MeshPatches(const SvgSource& source, const pugi::xml_node& rows) {
  return SvgReader(source).Patches(rows);
}

SvgDocument ReadSvg(const std::string& text, const std::string& sourceName) {
  auto source = std::make_shared<SvgSource>(SvgSource{text, sourceName});
  Parsed parsed;
  ParseSvg(*source, &parsed);
  SvgDocument result;
  result.doc = std::move(parsed.doc);
  result.source = std::move(source);
  return result;
}

}  // namespace quibtool
