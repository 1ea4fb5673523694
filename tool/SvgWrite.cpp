#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <sstream>

#include "DocumentJson.h"
#include "Render.h"
#include "SvgMesh.h"
#include "SvgRead.h"
#include "ToolError.h"

namespace quibtool {
namespace {

using simhost::kSegIMinus, simhost::kSegIPlus, simhost::kSegJMinus, simhost::kSegJPlus;

constexpr const char* kCoverAttr = "quibmesh:cover";
constexpr const char* kToolNamespace = "https://quibmesh.example/ns";

bool SamePoint(HostRealPoint a, HostRealPoint b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool SameColor(const HostColor& a, const HostColor& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// The first of base-1, base-2, ... not taken; it is taken from then on.
std::string UniqueId(std::set<std::string>* taken, const std::string& base,
                     std::map<std::string, int>* nextNumber) {
  for (int& n = (*nextNumber)[base];;) {
    std::string id = base + "-" + std::to_string(++n);
    if (taken->insert(id).second) return id;
  }
}

// The side of a patch from corner a to corner b as a relative cubic, in the gradient's
// coordinates.
std::string SidePath(const Affine& fromArt, HostRealPoint a, HostRealPoint c1, HostRealPoint c2,
                     HostRealPoint b) {
  double ax, ay, x1, y1, x2, y2, bx, by;
  fromArt.ApplyExact(a.h, a.v, &ax, &ay);
  fromArt.ApplyExact(c1.h, c1.v, &x1, &y1);
  fromArt.ApplyExact(c2.h, c2.v, &x2, &y2);
  fromArt.ApplyExact(b.h, b.v, &bx, &by);
  return "c " + Number(x1 - ax) + "," + Number(y1 - ay) + " " + Number(x2 - ax) + "," +
         Number(y2 - ay) + " " + Number(bx - ax) + "," + Number(by - ay);
}

const int kLeave[4] = {kSegIPlus, kSegJPlus, kSegIMinus, kSegJMinus};
const int kArrive[4] = {kSegIMinus, kSegJMinus, kSegIPlus, kSegJPlus};

// Corner (i, j) where side `side` of patch (column c, row r) starts.
std::pair<int, int> SideStart(int c, int r, int side) {
  const int corner[4][2] = {{c, r}, {c + 1, r}, {c + 1, r + 1}, {c, r + 1}};
  return {corner[side][0], corner[side][1]};
}

// The rectangle a new file fills with a mesh: the box of every anchor and control point,
// with a margin. A patch folded over its neighbours can reach beyond the mesh's border
// curves, so a shape along the border would cut off what the picture shows; outside the
// patches a mesh gradient paints nothing.
void SetCover(pugi::xml_node rect, const simhost::Mesh& mesh, const Affine& toSvg) {
  double left = INFINITY, top = INFINITY, right = -INFINITY, bottom = -INFINITY;
  for (const simhost::MeshVertex& vertex : mesh.vertices) {
    for (const HostRealPoint* p : {&vertex.anchor, &vertex.tangent[0], &vertex.tangent[1],
                                   &vertex.tangent[2], &vertex.tangent[3]}) {
      double x, y;
      toSvg.ApplyExact(p->h, p->v, &x, &y);
      left = std::min(left, x), right = std::max(right, x);
      top = std::min(top, y), bottom = std::max(bottom, y);
    }
  }
  double margin = 0.1 * std::max(right - left, bottom - top) + 1;
  for (const char* name : {"x", "y", "width", "height"})
    if (!rect.attribute(name)) rect.append_attribute(name);
  rect.attribute("x").set_value(Number(left - margin).c_str());
  rect.attribute("y").set_value(Number(top - margin).c_str());
  rect.attribute("width").set_value(Number(right - left + 2 * margin).c_str());
  rect.attribute("height").set_value(Number(bottom - top + 2 * margin).c_str());
}

void SetShapeLook(pugi::xml_node shape, const simhost::ArtObject& art, HostReal oldOpacity,
                  int32_t oldBlend) {
  if (art.opacity != oldOpacity) SetProperty(shape, "opacity", Number(art.opacity));
  if (art.blendMode != oldBlend && art.blendMode >= 0 && art.blendMode < 16)
    SetProperty(shape, "mix-blend-mode", kCssBlend[art.blendMode]);
}

std::string Save(const pugi::xml_document& xml, unsigned flags) {
  std::ostringstream out;
  xml.save(out, "  ", flags, pugi::encoding_utf8);
  return out.str();
}

std::string WriteBack(const simhost::Document& doc, const SvgSource& source) {
  Parsed parsed;
  ParseSvg(source, &parsed);
  if (doc.art.size() != parsed.bindings.size())
    throw ToolError(kExitBadDocument, source.name + ": the document has " +
                                          std::to_string(doc.art.size()) +
                                          " art objects, the SVG " +
                                          std::to_string(parsed.bindings.size()) + " meshes");
  // A file whose meshes did not change is written back exactly as it was read.
  bool anyChange = false;
  for (size_t k = 0; k < parsed.bindings.size() && k < doc.art.size(); ++k) {
    const simhost::ArtObject& art = doc.art[k];
    const Binding& binding = parsed.bindings[k];
    anyChange = anyChange || art.opacity != binding.opacity || art.blendMode != binding.blendMode ||
                art.mesh.vertices.size() != binding.original.vertices.size() ||
                std::memcmp(art.mesh.vertices.data(), binding.original.vertices.data(),
                            art.mesh.vertices.size() * sizeof(simhost::MeshVertex)) != 0;
  }
  if (!anyChange && doc.art.size() == parsed.bindings.size()) return source.text;
  // A gradient that several shapes use gets a copy of its own for each further shape
  // that changes; shapes that keep their mesh keep the gradient.
  std::set<pugi::xml_node_struct*> claimed;
  std::set<std::string> takenIds = TakenIds(parsed.xml.document_element());
  std::map<std::string, int> nextNumber;
  const bool inkscapeNamespace = parsed.xml.document_element().attribute("xmlns:inkscape");
  std::vector<bool> changedMesh(parsed.bindings.size());
  for (size_t k = 0; k < parsed.bindings.size(); ++k) {
    const simhost::Mesh& mesh = doc.art[k].mesh;
    const simhost::Mesh& before = parsed.bindings[k].original;
    changedMesh[k] = mesh.vertices.size() != before.vertices.size() ||
                     std::memcmp(mesh.vertices.data(), before.vertices.data(),
                                 mesh.vertices.size() * sizeof(simhost::MeshVertex)) != 0;
    if (!changedMesh[k]) claimed.insert(parsed.bindings[k].used.internal_object());
  }
  // Where each changed mesh goes: its own gradient, or a copy when an earlier shape
  // already keeps or takes that gradient. Copies and inherited rows are all taken before
  // any stop changes, so each starts from the file's own mesh and never from another
  // shape's result.
  std::vector<std::optional<Affine>> fromArts(parsed.bindings.size());
  std::vector<pugi::xml_node> targets(parsed.bindings.size());
  for (size_t k = 0; k < parsed.bindings.size(); ++k) {
    Binding& binding = parsed.bindings[k];
    const simhost::ArtObject& art = doc.art[k];
    if (art.type != kHostArtTypeMesh || art.mesh.ni != binding.original.ni ||
        art.mesh.nj != binding.original.nj)
      throw ToolError(kExitBadDocument, source.name + ": mesh " + std::to_string(k + 1) +
                                            " no longer has the patch counts of the SVG");
    if (!changedMesh[k]) continue;
    fromArts[k] = binding.toArt.Inverse();
    if (!fromArts[k])
      throw ToolError(kExitBadDocument,
                      source.name + ": mesh " + std::to_string(k + 1) + " has a flat transform");
  }
  for (size_t k = 0; k < parsed.bindings.size(); ++k) {
    Binding& binding = parsed.bindings[k];
    if (!changedMesh[k]) continue;
    pugi::xml_node used = binding.used;
    if (!claimed.insert(used.internal_object()).second) {
      // A copy of its own, collected by Inkscape when nothing uses it any more.
      used = used.parent().insert_copy_after(used, used);
      std::string id = UniqueId(&takenIds, used.attribute("id").value(), &nextNumber);
      used.attribute("id").set_value(id.c_str());
      if (inkscapeNamespace && !used.attribute("inkscape:collect"))
        used.append_attribute("inkscape:collect") = "always";
      SetProperty(binding.shape, binding.paint, "url(#" + id + ")");
    }
    targets[k] = used;
  }
  for (size_t k = 0; k < parsed.bindings.size(); ++k) {
    const Binding& binding = parsed.bindings[k];
    if (!changedMesh[k]) continue;
    const bool ownRows = binding.rows == binding.used;
    // Rows inherited from another gradient are written into this one, which then holds
    // its own.
    if (!ownRows) {
      for (pugi::xml_node row : binding.rows.children())
        if (LocalName(row) == "meshrow") targets[k].append_copy(row);
    }
    // Copied rows, patches and stops get ids of their own.
    if (targets[k] != binding.used || !ownRows) {
      std::vector<pugi::xml_node> pending;
      for (pugi::xml_node child : targets[k].children()) pending.push_back(child);
      while (!pending.empty()) {
        pugi::xml_node node = pending.back();
        pending.pop_back();
        if (pugi::xml_attribute id = node.attribute("id"))
          id.set_value(UniqueId(&takenIds, id.value(), &nextNumber).c_str());
        for (pugi::xml_node child : node.children()) pending.push_back(child);
      }
    }
  }
  for (size_t k = 0; k < parsed.bindings.size(); ++k) {
    const Binding& binding = parsed.bindings[k];
    const simhost::ArtObject& art = doc.art[k];
    const simhost::Mesh& mesh = art.mesh;
    const simhost::Mesh& before = binding.original;
    SetShapeLook(binding.shape, art, binding.opacity, binding.blendMode);
    if (!changedMesh[k]) continue;
    const Affine& fromArt = *fromArts[k];
    pugi::xml_node used = targets[k];
    PatchGrid grid = MeshPatches(source, used);
    for (int r = 0; r < mesh.nj; ++r) {
      for (int c = 0; c < mesh.ni; ++c) {
        for (PatchStop ps : grid[size_t(r)][size_t(c)]) {
          auto [ai, aj] = SideStart(c, r, ps.side);
          auto [bi, bj] = SideStart(c, r, (ps.side + 1) % 4);
          const simhost::MeshVertex& a = mesh.At(ai, aj);
          const simhost::MeshVertex& b = mesh.At(bi, bj);
          const simhost::MeshVertex& a0 = before.At(ai, aj);
          const simhost::MeshVertex& b0 = before.At(bi, bj);
          const size_t leave = size_t(kLeave[ps.side]), arrive = size_t(kArrive[ps.side]);
          if (!SamePoint(a.anchor, a0.anchor) || !SamePoint(b.anchor, b0.anchor) ||
              !SamePoint(a.tangent[leave], a0.tangent[leave]) ||
              !SamePoint(b.tangent[arrive], b0.tangent[arrive])) {
            std::string path =
                SidePath(fromArt, a.anchor, a.tangent[leave], b.tangent[arrive], b.anchor);
            pugi::xml_attribute attr = ps.stop.attribute("path");
            if (!attr) attr = ps.stop.append_attribute("path");
            attr.set_value(path.c_str());
          }
          if (!SameColor(a.color, a0.color))
            SetProperty(ps.stop, "stop-color", HexColor(DisplayRgb(a.color, doc)));
        }
      }
    }
    const simhost::MeshVertex& origin = mesh.At(0, 0);
    if (!SamePoint(origin.anchor, before.At(0, 0).anchor)) {
      double x, y;
      fromArt.ApplyExact(origin.anchor.h, origin.anchor.v, &x, &y);
      for (const char* name : {"x", "y"})
        if (!used.attribute(name)) used.append_attribute(name);
      used.attribute("x").set_value(Number(x).c_str());
      used.attribute("y").set_value(Number(y).c_str());
    }
    if (binding.shape.attribute(kCoverAttr)) {
      if (std::optional<Affine> toShape = binding.userToArt.Inverse())
        SetCover(binding.shape, mesh, *toShape);
    }
  }
  // The file was read with its entity references as written; they go back the same way.
  return Save(parsed.xml, pugi::format_raw | pugi::format_no_declaration | pugi::format_no_escapes);
}

std::string WriteNew(const simhost::Document& doc) {
  pugi::xml_document xml;
  pugi::xml_node declaration = xml.append_child(pugi::node_declaration);
  declaration.append_attribute("version") = "1.0";
  declaration.append_attribute("encoding") = "UTF-8";
  pugi::xml_node svg = xml.append_child("svg");
  svg.append_attribute("xmlns") = "http://www.w3.org/2000/svg";
  svg.append_attribute("xmlns:quibmesh") = kToolNamespace;
  svg.append_attribute("version") = "1.1";
  svg.append_attribute("width") = (Number(doc.width) + "pt").c_str();
  svg.append_attribute("height") = (Number(doc.height) + "pt").c_str();
  svg.append_attribute("viewBox") = ("0 0 " + Number(doc.width) + " " + Number(doc.height)).c_str();
  pugi::xml_node defs = svg.append_child("defs");
  pugi::xml_node page = svg.append_child("rect");
  page.append_attribute("id") = "page";
  page.append_attribute("width") = Number(doc.width).c_str();
  page.append_attribute("height") = Number(doc.height).c_str();
  page.append_attribute("fill") = "#ffffff";
  // SVG user space is artwork space with y turned downward from the page's top.
  const Affine toSvg{1, 0, 0, -1, 0, double(doc.height)};

  int meshNumber = 0;
  for (const simhost::ArtObject& art : doc.art) {
    if (art.type != kHostArtTypeMesh) {
      const HostRealRect& b = art.otherBounds;
      pugi::xml_node rect = svg.append_child("rect");
      rect.append_attribute("x") = Number(b.left).c_str();
      rect.append_attribute("y") = Number(doc.height - b.top).c_str();
      rect.append_attribute("width") = Number(b.right - b.left).c_str();
      rect.append_attribute("height") = Number(b.top - b.bottom).c_str();
      rect.append_attribute("style") = "fill:none;stroke:#808080;stroke-opacity:0.8";
      continue;
    }
    const simhost::Mesh& mesh = art.mesh;
    std::string id = "mesh" + std::to_string(++meshNumber);
    pugi::xml_node gradient = defs.append_child("meshgradient");
    gradient.append_attribute("id") = id.c_str();
    gradient.append_attribute("gradientUnits") = "userSpaceOnUse";
    gradient.append_attribute("type") = "coons";
    double x, y;
    toSvg.ApplyExact(mesh.At(0, 0).anchor.h, mesh.At(0, 0).anchor.v, &x, &y);
    gradient.append_attribute("x") = Number(x).c_str();
    gradient.append_attribute("y") = Number(y).c_str();
    for (int r = 0; r < mesh.nj; ++r) {
      pugi::xml_node row = gradient.append_child("meshrow");
      for (int c = 0; c < mesh.ni; ++c) {
        pugi::xml_node patch = row.append_child("meshpatch");
        for (int side = r > 0 ? 1 : 0; side <= (c > 0 ? 2 : 3); ++side) {
          auto [ai, aj] = SideStart(c, r, side);
          auto [bi, bj] = SideStart(c, r, (side + 1) % 4);
          const simhost::MeshVertex& a = mesh.At(ai, aj);
          const simhost::MeshVertex& b = mesh.At(bi, bj);
          pugi::xml_node stop = patch.append_child("stop");
          stop.append_attribute("path") = SidePath(toSvg, a.anchor, a.tangent[size_t(kLeave[side])],
                                                   b.tangent[size_t(kArrive[side])], b.anchor)
                                              .c_str();
          stop.append_attribute("style") =
              ("stop-color:" + HexColor(DisplayRgb(a.color, doc)) + ";stop-opacity:1").c_str();
        }
      }
    }
    pugi::xml_node shape = svg.append_child("rect");
    shape.append_attribute("id") = (art.id.empty() ? id + "-shape" : art.id).c_str();
    SetCover(shape, mesh, toSvg);
    std::string style = "fill:url(#" + id + ")";
    if (art.opacity != 1) style += ";opacity:" + Number(art.opacity);
    if (art.blendMode > 0 && art.blendMode < 16)
      style += std::string(";mix-blend-mode:") + kCssBlend[art.blendMode];
    shape.append_attribute("style") = style.c_str();
    shape.append_attribute(kCoverAttr) = "mesh";
  }
  return Save(xml, pugi::format_indent);
}

}  // namespace

void WriteSvg(std::ostream& out, const simhost::Document& doc, const SvgSource* source) {
  CheckFinite(doc);
  out << (source ? WriteBack(doc, *source) : WriteNew(doc));
}

std::string WriteSvg(const simhost::Document& doc, const SvgSource* source) {
  std::ostringstream out;
  WriteSvg(out, doc, source);
  return out.str();
}

}  // namespace quibtool
