#include "SvgWrite.h"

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

// The corners (i, j) that side `side` of patch (column c, row r) runs from and to.
struct SideEnds {
  int ai, aj, bi, bj;
};
SideEnds EndsOf(int c, int r, int side) {
  const int corner[4][2] = {{c, r}, {c + 1, r}, {c + 1, r + 1}, {c, r + 1}};
  const int *a = corner[side], *b = corner[(side + 1) % 4];
  return {a[0], a[1], b[0], b[1]};
}

// An element of the file as the text writer edits it: new values for attributes the tag
// has, and attributes it gets, put in after its name. Everything else in the tag stays as
// written.
class TagEdit {
 public:
  TagEdit(const std::string& text, uint32_t nameEnd) : text_(text), nameEnd_(nameEnd) {}

  void Known(const std::string& name, TextSpan span) {
    if (span.present()) attributes_.push_back({name, span, "", false});
  }
  void Known(const TagSpots& tag) {
    for (const auto& [name, span] : tag.attributes) Known(name, span);
  }
  bool Has(const char* name) const { return Find(name) != nullptr; }
  std::string Value(const char* name) const {
    const Attribute* attribute = Find(name);
    if (!attribute) return "";
    if (attribute->changed) return attribute->value;
    return text_.substr(attribute->span.at, attribute->span.size);
  }
  void Set(const char* name, const std::string& value) {
    Attribute* attribute = Find(name);
    if (!attribute) {
      attributes_.push_back({name, TextSpan{}, "", false});
      attribute = &attributes_.back();
    }
    attribute->value = value;
    attribute->changed = true;
  }

  // Writes the text from `*cursor` to the end of this tag's last change, changed.
  void Write(std::ostream& out, uint32_t* cursor) const {
    auto copy = [&](uint32_t to) {
      out.write(text_.data() + *cursor, std::streamsize(to - *cursor));
      *cursor = to;
    };
    std::vector<const Attribute*> changed;
    for (const Attribute& attribute : attributes_)
      if (attribute.changed) changed.push_back(&attribute);
    if (changed.empty()) return;
    std::stable_sort(changed.begin(), changed.end(), [](const Attribute* a, const Attribute* b) {
      return (a->span.present() ? a->span.at : 0) < (b->span.present() ? b->span.at : 0);
    });
    for (const Attribute* attribute : changed) {
      if (attribute->span.present()) {
        copy(attribute->span.at);
        out << attribute->value;
        *cursor += attribute->span.size;
      } else {
        copy(nameEnd_);
        out << ' ' << attribute->name << "=\"" << attribute->value << '"';
      }
    }
  }

 private:
  struct Attribute {
    std::string name;
    TextSpan span;  // absent: an attribute the tag gets
    std::string value;
    bool changed;
  };
  const Attribute* Find(const char* name) const {
    for (const Attribute& attribute : attributes_)
      if (attribute.name == name) return &attribute;
    return nullptr;
  }
  Attribute* Find(const char* name) {
    return const_cast<Attribute*>(static_cast<const TagEdit*>(this)->Find(name));
  }
  const std::string& text_;
  uint32_t nameEnd_;
  std::vector<Attribute> attributes_;
};

// The edits below work alike on the XML tree and on a tag of the text.
void SetAttribute(pugi::xml_node node, const char* name, const std::string& value) {
  if (!node.attribute(name)) node.append_attribute(name);
  node.attribute(name).set_value(value.c_str());
}
void SetAttribute(TagEdit& tag, const char* name, const std::string& value) {
  tag.Set(name, value);
}
bool HasAttribute(pugi::xml_node node, const char* name) { return bool(node.attribute(name)); }
bool HasAttribute(const TagEdit& tag, const char* name) { return tag.Has(name); }
using quibtool::SetProperty;  // on the tree
void SetProperty(TagEdit& tag, const char* name, const std::string& value) {
  std::optional<std::string> style =
      StyleWithProperty(tag.Value("style"), tag.Has(name), name, value);
  tag.Set(style ? "style" : name, style ? *style : value);
}

// The rectangle a new file fills with a mesh: the box of every anchor and control point,
// with a margin. A patch folded over its neighbours can reach beyond the mesh's border
// curves, so a shape along the border would cut off what the picture shows; outside the
// patches a mesh gradient paints nothing.
template <typename Element>
void SetCover(Element& rect, const simhost::Mesh& mesh, const Affine& toSvg) {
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
  SetAttribute(rect, "x", Number(left - margin));
  SetAttribute(rect, "y", Number(top - margin));
  SetAttribute(rect, "width", Number(right - left + 2 * margin));
  SetAttribute(rect, "height", Number(bottom - top + 2 * margin));
}

// The shape's opacity and blending mode where they changed, and the cover rectangle of a
// changed mesh.
template <typename Element>
void SetShapeLook(Element& shape, const simhost::ArtObject& art, const MeshSource& before,
                  bool meshChanged) {
  if (art.opacity != before.opacity) SetProperty(shape, "opacity", Number(art.opacity));
  if (art.blendMode != before.blendMode && art.blendMode >= 0 && art.blendMode < 16)
    SetProperty(shape, "mix-blend-mode", kCssBlend[art.blendMode]);
  if (meshChanged && HasAttribute(shape, kCoverAttr)) {
    if (std::optional<Affine> toShape = before.userToArt.Inverse())
      SetCover(shape, art.mesh, *toShape);
  }
}

// A stop of a changed mesh: its side's path when the side moved, its corner's colour when
// that changed. False when neither did.
template <typename Element>
bool SetStop(Element& stop, const simhost::Mesh& mesh, const simhost::Mesh& before, int c, int r,
             int side, const Affine& fromArt, const simhost::Document& doc) {
  auto [ai, aj, bi, bj] = EndsOf(c, r, side);
  const simhost::MeshVertex& a = mesh.At(ai, aj);
  const simhost::MeshVertex& b = mesh.At(bi, bj);
  const simhost::MeshVertex& a0 = before.At(ai, aj);
  const simhost::MeshVertex& b0 = before.At(bi, bj);
  const size_t leave = size_t(kLeave[side]), arrive = size_t(kArrive[side]);
  bool moved = !SamePoint(a.anchor, a0.anchor) || !SamePoint(b.anchor, b0.anchor) ||
               !SamePoint(a.tangent[leave], a0.tangent[leave]) ||
               !SamePoint(b.tangent[arrive], b0.tangent[arrive]);
  bool recoloured = !SameColor(a.color, a0.color);
  if (moved)
    SetAttribute(stop, "path",
                 SidePath(fromArt, a.anchor, a.tangent[leave], b.tangent[arrive], b.anchor));
  if (recoloured) SetProperty(stop, "stop-color", HexColor(DisplayRgb(a.color, doc)));
  return moved || recoloured;
}

// The gradient's x and y: where its first corner is, when that moved.
template <typename Element>
void SetOrigin(Element& gradient, const simhost::Mesh& mesh, const simhost::Mesh& before,
               const Affine& fromArt) {
  const simhost::MeshVertex& origin = mesh.At(0, 0);
  if (SamePoint(origin.anchor, before.At(0, 0).anchor)) return;
  double x, y;
  fromArt.ApplyExact(origin.anchor.h, origin.anchor.v, &x, &y);
  SetAttribute(gradient, "x", Number(x));
  SetAttribute(gradient, "y", Number(y));
}

bool SameMesh(const simhost::Mesh& a, const simhost::Mesh& b) {
  return a.vertices.size() == b.vertices.size() &&
         std::memcmp(a.vertices.data(), b.vertices.data(),
                     a.vertices.size() * sizeof(simhost::MeshVertex)) == 0;
}

// What writing the document back into its file changes, checked against the file's meshes.
struct Changes {
  bool any = false;             // anything at all: a mesh, an opacity or a blend
  std::vector<bool> mesh;       // by art object: its mesh changed
  std::vector<Affine> fromArt;  // for a changed mesh: artwork to gradient coordinates
};

Changes FindChanges(const simhost::Document& doc, const std::string& name,
                    const std::vector<MeshSource>& meshes) {
  if (doc.art.size() != meshes.size())
    throw ToolError(kExitBadDocument,
                    name + ": the document has " + std::to_string(doc.art.size()) +
                        " art objects, the SVG " + std::to_string(meshes.size()) + " meshes");
  Changes changes;
  changes.mesh.resize(meshes.size());
  changes.fromArt.resize(meshes.size());
  for (size_t k = 0; k < meshes.size(); ++k) {
    const simhost::ArtObject& art = doc.art[k];
    changes.mesh[k] = !SameMesh(art.mesh, meshes[k].original);
    changes.any = changes.any || changes.mesh[k] || art.opacity != meshes[k].opacity ||
                  art.blendMode != meshes[k].blendMode;
  }
  // A file whose meshes did not change is written back exactly as it was read.
  if (!changes.any) return changes;
  for (size_t k = 0; k < meshes.size(); ++k) {
    const simhost::ArtObject& art = doc.art[k];
    if (art.type != kHostArtTypeMesh || art.mesh.ni != meshes[k].original.ni ||
        art.mesh.nj != meshes[k].original.nj)
      throw ToolError(kExitBadDocument, name + ": mesh " + std::to_string(k + 1) +
                                            " no longer has the patch counts of the SVG");
    if (!changes.mesh[k]) continue;
    std::optional<Affine> fromArt = meshes[k].toArt.Inverse();
    if (!fromArt)
      throw ToolError(kExitBadDocument,
                      name + ": mesh " + std::to_string(k + 1) + " has a flat transform");
    changes.fromArt[k] = *fromArt;
  }
  return changes;
}

// Each changed mesh can be written into its own gradient: it holds its own rows, and no
// other shape keeps or takes it (else the tree is needed, to copy the gradient).
bool EveryChangeInPlace(const std::vector<MeshSource>& meshes, const Changes& changes) {
  std::set<uint32_t> claimed;
  for (size_t k = 0; k < meshes.size(); ++k)
    if (!changes.mesh[k]) claimed.insert(meshes[k].gradient.nameEnd);
  for (size_t k = 0; k < meshes.size(); ++k)
    if (changes.mesh[k] &&
        (!meshes[k].ownRows || !claimed.insert(meshes[k].gradient.nameEnd).second))
      return false;
  return true;
}

// Writes the file's own text with each changed attribute's value replaced in place and
// new attributes put in after their element's name: every other byte as it was read, and
// no tree of the file in memory.
void WriteInPlace(std::ostream& out, const simhost::Document& doc, const SvgSource& source,
                  const Changes& changes) {
  const std::vector<MeshSource>& meshes = source.meshes;
  // The elements to edit, in the order of their place in the text.
  enum Kind : uint32_t { kShape, kGradient, kStop };
  struct Edit {
    uint32_t nameEnd;
    Kind kind;
    uint32_t mesh;
    uint32_t stop;
  };
  std::vector<Edit> edits;
  for (size_t k = 0; k < meshes.size(); ++k) {
    const MeshSource& before = meshes[k];
    edits.push_back({before.shape.nameEnd, kShape, uint32_t(k), 0});
    if (!changes.mesh[k]) continue;
    edits.push_back({before.gradient.nameEnd, kGradient, uint32_t(k), 0});
    const simhost::Mesh& mesh = doc.art[k].mesh;
    for (size_t n = 0; n < before.stops.size(); ++n) {
      const StopSpots& stop = before.stops[n];
      // Only the stops that change (the check is cheap; the text is made when written).
      int r = int(stop.patch / uint32_t(mesh.ni)), c = int(stop.patch % uint32_t(mesh.ni));
      auto [ai, aj, bi, bj] = EndsOf(c, r, stop.side);
      if (std::memcmp(&mesh.At(ai, aj), &before.original.At(ai, aj), sizeof(simhost::MeshVertex)) !=
              0 ||
          std::memcmp(&mesh.At(bi, bj), &before.original.At(bi, bj), sizeof(simhost::MeshVertex)) !=
              0)
        edits.push_back({stop.nameEnd, kStop, uint32_t(k), uint32_t(n)});
    }
  }
  std::stable_sort(edits.begin(), edits.end(),
                   [](const Edit& a, const Edit& b) { return a.nameEnd < b.nameEnd; });
  uint32_t cursor = 0;
  for (size_t n = 0; n < edits.size();) {
    // Edits of one element (a shape whose fill and stroke are both meshes) go together.
    TagEdit tag(source.text, edits[n].nameEnd);
    const Edit& first = edits[n];
    if (first.kind == kShape) tag.Known(meshes[first.mesh].shape);
    if (first.kind == kGradient) tag.Known(meshes[first.mesh].gradient);
    if (first.kind == kStop) {
      const StopSpots& stop = meshes[first.mesh].stops[first.stop];
      tag.Known("path", stop.path);
      tag.Known("style", stop.style);
      tag.Known("stop-color", stop.stopColor);
    }
    for (; n < edits.size() && edits[n].nameEnd == first.nameEnd; ++n) {
      const Edit& edit = edits[n];
      const MeshSource& before = meshes[edit.mesh];
      const simhost::ArtObject& art = doc.art[edit.mesh];
      if (edit.kind == kShape) SetShapeLook(tag, art, before, changes.mesh[edit.mesh]);
      if (edit.kind == kGradient)
        SetOrigin(tag, art.mesh, before.original, changes.fromArt[edit.mesh]);
      if (edit.kind == kStop) {
        const StopSpots& stop = before.stops[edit.stop];
        SetStop(tag, art.mesh, before.original, int(stop.patch % uint32_t(art.mesh.ni)),
                int(stop.patch / uint32_t(art.mesh.ni)), stop.side, changes.fromArt[edit.mesh],
                doc);
      }
    }
    tag.Write(out, &cursor);
  }
  out.write(source.text.data() + cursor, std::streamsize(source.text.size() - cursor));
}

// Writes the document back through the file's XML tree: for files whose changes need
// gradients copied (a gradient several shapes use, rows inherited through href), and for
// files whose places in the text are not known.
void WriteThroughTree(std::ostream& out, const simhost::Document& doc, const SvgSource& source) {
  Parsed parsed;
  ParseSvg(source, &parsed);
  std::vector<MeshSource> meshes = MeshSources(source, parsed, /*placesNeeded=*/false);
  for (size_t k = 0; k < meshes.size(); ++k) meshes[k].original = std::move(parsed.doc.art[k].mesh);
  Changes changes = FindChanges(doc, source.name, meshes);
  if (!changes.any) {
    out << source.text;
    return;
  }
  // A gradient that several shapes use gets a copy of its own for each further shape
  // that changes; shapes that keep their mesh keep the gradient.
  std::set<pugi::xml_node_struct*> claimed;
  std::set<std::string> takenIds = TakenIds(parsed.xml.document_element());
  std::map<std::string, int> nextNumber;
  const bool inkscapeNamespace = parsed.xml.document_element().attribute("xmlns:inkscape");
  for (size_t k = 0; k < parsed.bindings.size(); ++k)
    if (!changes.mesh[k]) claimed.insert(parsed.bindings[k].used.internal_object());
  // Where each changed mesh goes: its own gradient, or a copy when an earlier shape
  // already keeps or takes that gradient. Copies and inherited rows are all taken before
  // any stop changes, so each starts from the file's own mesh and never from another
  // shape's result.
  std::vector<pugi::xml_node> targets(parsed.bindings.size());
  for (size_t k = 0; k < parsed.bindings.size(); ++k) {
    Binding& binding = parsed.bindings[k];
    if (!changes.mesh[k]) continue;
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
    if (!changes.mesh[k]) continue;
    const bool ownRows = binding.rows == binding.used;
    // Rows inherited from another gradient are written into this one, which then holds
    // its own.
    if (!ownRows) {
      for (pugi::xml_node row : binding.rows.children())
        if (LocalName(row) == "meshrow") targets[k].append_copy(row);
    }
    // Copied rows, patches and stops get ids of their own.
    if (targets[k] != binding.used || !ownRows) {
      for (pugi::xml_node child : targets[k].children())
        ForEachElement(child, [&](pugi::xml_node node) {
          if (pugi::xml_attribute id = node.attribute("id"))
            id.set_value(UniqueId(&takenIds, id.value(), &nextNumber).c_str());
          return true;
        });
    }
  }
  for (size_t k = 0; k < parsed.bindings.size(); ++k) {
    pugi::xml_node shape = parsed.bindings[k].shape;
    const simhost::ArtObject& art = doc.art[k];
    const simhost::Mesh& before = meshes[k].original;
    SetShapeLook(shape, art, meshes[k], changes.mesh[k]);
    if (!changes.mesh[k]) continue;
    PatchGrid grid = MeshPatches(source, targets[k]);
    for (int r = 0; r < art.mesh.nj; ++r)
      for (int c = 0; c < art.mesh.ni; ++c)
        for (PatchStop ps : grid[size_t(r)][size_t(c)])
          SetStop(ps.stop, art.mesh, before, c, r, ps.side, changes.fromArt[k], doc);
    SetOrigin(targets[k], art.mesh, before, changes.fromArt[k]);
  }
  // The file was read with its entity references as written; they go back the same way.
  parsed.xml.save(out, "", pugi::format_raw | pugi::format_no_declaration | pugi::format_no_escapes,
                  pugi::encoding_utf8);
}

void WriteNew(std::ostream& out, const simhost::Document& doc) {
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
          auto [ai, aj, bi, bj] = EndsOf(c, r, side);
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
  xml.save(out, "  ", pugi::format_indent, pugi::encoding_utf8);
}

}  // namespace

void PutShapeEdits(pugi::xml_node shape, const simhost::ArtObject& art, const MeshSource& before) {
  SetShapeLook(shape, art, before, !SameMesh(art.mesh, before.original));
}

void WriteSvg(std::ostream& out, const simhost::Document& doc, const SvgSource* source) {
  CheckFinite(doc);
  if (!source) return WriteNew(out, doc);
  if (!source->meshes.empty()) {
    Changes changes = FindChanges(doc, source->name, source->meshes);
    if (!changes.any) {
      out << source->text;
      return;
    }
    if (EveryChangeInPlace(source->meshes, changes))
      return WriteInPlace(out, doc, *source, changes);
  }
  WriteThroughTree(out, doc, *source);
}

std::string WriteSvg(const simhost::Document& doc, const SvgSource* source) {
  std::ostringstream out;
  WriteSvg(out, doc, source);
  return out.str();
}

}  // namespace quibtool
