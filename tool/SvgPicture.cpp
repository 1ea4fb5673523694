#include "SvgPicture.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <vector>

#include "Librsvg.h"
#include "SvgMesh.h"
#include "SvgRead.h"
#include "SvgWrite.h"
#include "ToolError.h"

namespace quibtool {
namespace {

// Elements librsvg draws where they stand, one at a time.
bool IsDrawn(const std::string& name) {
  static const char* const kDrawn[] = {"g",       "svg",  "a",        "switch", "use",
                                       "image",   "text", "path",     "rect",   "circle",
                                       "ellipse", "line", "polyline", "polygon"};
  return std::any_of(std::begin(kDrawn), std::end(kDrawn),
                     [&](const char* drawn) { return name == drawn; });
}

// A copy of `from`'s children under `to`, leaving out the insides of mesh gradients;
// `twins` gives, for each element whose key it holds, its copy.
void CopyWithoutMeshes(const pugi::xml_node& from, pugi::xml_node to,
                       std::map<pugi::xml_node_struct*, pugi::xml_node>* twins) {
  std::vector<std::pair<pugi::xml_node, pugi::xml_node>> pending;  // node, copy's parent
  for (pugi::xml_node child = from.last_child(); child; child = child.previous_sibling())
    pending.emplace_back(child, to);
  while (!pending.empty()) {
    auto [node, parent] = pending.back();
    pending.pop_back();
    if (node.type() != pugi::node_element) {
      parent.append_copy(node);
      continue;
    }
    pugi::xml_node copy = parent.append_child(node.name());
    for (pugi::xml_attribute attr : node.attributes()) copy.append_copy(attr);
    if (auto it = twins->find(node.internal_object()); it != twins->end()) it->second = copy;
    if (LocalName(node) == "meshgradient") continue;
    for (pugi::xml_node child = node.last_child(); child; child = child.previous_sibling())
      pending.emplace_back(child, copy);
  }
}

// The drawing's tree with each shape a mesh paints found in it.
struct DrawingTree {
  pugi::xml_document xml;
  std::vector<pugi::xml_node> shapes;  // by art object
};

void CopyDrawing(const pugi::xml_node& from, const std::vector<pugi::xml_node>& shapes,
                 DrawingTree* out) {
  std::map<pugi::xml_node_struct*, pugi::xml_node> twins;
  for (const pugi::xml_node& shape : shapes) twins[shape.internal_object()];
  CopyWithoutMeshes(from, out->xml, &twins);
  for (const pugi::xml_node& shape : shapes)
    out->shapes.push_back(twins.at(shape.internal_object()));
}

}  // namespace

// What a picture needs of the file as it was read: the drawing without the insides of
// its mesh gradients (librsvg does not draw them, and a large mesh would cost it far more
// than the rest of the drawing), each drawn element with an id so that librsvg can draw
// it alone, and for each art object the shape it paints and what a write-back compares
// with (the shape's opacity and blending mode; the meshes are the reader's).
struct SvgDrawing {
  struct Paint {
    bool fill;  // else the stroke
    bool bicubic;
    MeshSource before;  // no places, no mesh
  };
  DrawingTree tree;
  std::vector<Paint> paints;  // by art object
};

std::shared_ptr<const SvgDrawing> TakeDrawing(const Parsed& parsed) {
  auto drawing = std::make_shared<SvgDrawing>();
  std::vector<pugi::xml_node> shapes;
  for (size_t k = 0; k < parsed.bindings.size(); ++k) {
    const Binding& binding = parsed.bindings[k];
    shapes.push_back(binding.shape);
    SvgDrawing::Paint& paint = drawing->paints.emplace_back();
    paint.fill = std::string(binding.paint) == "fill";
    paint.bicubic = binding.bicubic;
    paint.before.opacity = binding.opacity;
    paint.before.blendMode = binding.blendMode;
    paint.before.userToArt = binding.userToArt;
  }
  CopyDrawing(parsed.xml, shapes, &drawing->tree);
  std::set<std::string> taken = TakenIds(drawing->tree.xml.document_element());
  int next = 0;
  ForEachElement(drawing->tree.xml.document_element(), [&](pugi::xml_node node) {
    if (!IsDrawn(LocalName(node))) return false;
    if (!node.attribute("id")) {
      std::string id;
      do id = "quibmesh-drawn-" + std::to_string(++next);
      while (!taken.insert(id).second);
      node.append_attribute("id") = id.c_str();
    }
    return true;
  });
  return drawing;
}

namespace {

// One mesh of the drawing: the art object it is and the shape it paints, in the
// drawing's tree.
struct MeshPaint {
  size_t art;
  pugi::xml_node shape;
  bool fill;  // else the stroke
  bool bicubic;
};

// The drawing as it is written back, for librsvg, with its meshes.
struct Drawing {
  DrawingTree tree;
  std::vector<MeshPaint> meshes;
};

Drawing AsWrittenBack(const simhost::Document& doc, const SvgSource& source) {
  const SvgDrawing& read = *source.drawing;
  if (doc.art.size() != read.paints.size())
    throw ToolError(kExitBadDocument,
                    source.name + ": the document has " + std::to_string(doc.art.size()) +
                        " art objects, the SVG " + std::to_string(read.paints.size()) + " meshes");
  Drawing drawing;
  CopyDrawing(read.tree.xml, read.tree.shapes, &drawing.tree);
  for (size_t k = 0; k < read.paints.size(); ++k) {
    const SvgDrawing::Paint& paint = read.paints[k];
    pugi::xml_node shape = drawing.tree.shapes[k];
    // The reader keeps the file's meshes for the writer, unless the file is in another
    // encoding than UTF-8: then a rectangle the tool made to cover a mesh (which it writes
    // in UTF-8) is taken as changed and sized afresh.
    PutShapeEdits(shape, doc.art[k],
                  source.meshes.size() == read.paints.size() ? source.meshes[k] : paint.before);
    drawing.meshes.push_back({k, shape, paint.fill, paint.bicubic});
  }
  return drawing;
}

// One element of a drawing (with its ancestors' transforms, opacity and clipping) onto
// a page of the given size in pixels, through cr's transform.
void DrawLayer(RsvgHandle* handle, cairo_t* cr, pugi::xml_node element, int width, int height,
               const std::string& name) {
  const RsvgRectangle viewport{0, 0, double(width), double(height)};
  const std::string id = element.attribute("id").value();
  GError* error = nullptr;
  if (!rsvg_handle_render_layer(handle, cr, ("#" + id).c_str(), &viewport, &error))
    throw ToolError(kExitBadDocument,
                    name + ": librsvg cannot draw \"" + id + "\": " + TakeMessage(&error));
}

// Three readings of the drawing by librsvg: as it is with no mesh paint, and with the
// shapes that meshes fill (or stroke) painted solid black and nothing else, as masks for
// the meshes. The tree is changed from one to the next; each shape is drawn only from a
// reading whose changes suit it.
struct Variants {
  RsvgPtr plain{nullptr, g_object_unref};
  RsvgPtr fillMask{nullptr, g_object_unref};
  RsvgPtr strokeMask{nullptr, g_object_unref};
};

Variants MakeVariants(Drawing* drawing, const std::string& name) {
  Variants variants;
  for (const MeshPaint& mesh : drawing->meshes)
    SetProperty(mesh.shape, mesh.fill ? "fill" : "stroke", "none");
  variants.plain = LoadDrawing(drawing->tree.xml, name);
  // A mask is the shape's coverage: the masked paint solid black, the other none,
  // blended normally (the mesh is blended when it is painted).
  for (bool fill : {true, false}) {
    for (const MeshPaint& mesh : drawing->meshes) {
      if (mesh.fill == fill) SetProperty(mesh.shape, fill ? "fill" : "stroke", "#000000");
      SetProperty(mesh.shape, fill ? "stroke" : "fill", "none");
      SetProperty(mesh.shape, "mix-blend-mode", "normal");
    }
    (fill ? variants.fillMask : variants.strokeMask) = LoadDrawing(drawing->tree.xml, name);
  }
  return variants;
}

}  // namespace

std::string RenderPicture(const simhost::Document& doc, const SvgSource* source,
                          const RenderOptions& options) {
  if (!source) return RenderPng(doc, options);
  Drawing drawing = AsWrittenBack(doc, *source);
  Variants variants = MakeVariants(&drawing, source->name);

  // The meshes of each shape, and the elements that hold such shapes.
  std::map<pugi::xml_node_struct*, std::vector<const MeshPaint*>> meshesOf;
  std::set<pugi::xml_node_struct*> holdsMesh;
  for (const MeshPaint& mesh : drawing.meshes) {
    meshesOf[mesh.shape.internal_object()].push_back(&mesh);
    for (pugi::xml_node up = mesh.shape.parent(); up; up = up.parent())
      holdsMesh.insert(up.internal_object());
  }

  SurfacePtr page = WhitePage(doc, options);
  const int width = cairo_image_surface_get_width(page.get());
  const int height = cairo_image_surface_get_height(page.get());
  ContextPtr cr(cairo_create(page.get()), cairo_destroy);
  const cairo_matrix_t toPixels = ArtToPixels(doc, options);
  // A mesh is painted through its shape's coverage, both only where the shape and the
  // mesh meet: the coverage is recorded (no pixels), and its ink box and the mesh's bound
  // the mask and the mesh's layer.
  auto paintMesh = [&](const MeshPaint& mesh) {
    const simhost::ArtObject& art = doc.art[mesh.art];
    SurfacePtr coverage(cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, nullptr),
                        cairo_surface_destroy);
    {
      ContextPtr recordCr(cairo_create(coverage.get()), cairo_destroy);
      DrawLayer(mesh.fill ? variants.fillMask.get() : variants.strokeMask.get(), recordCr.get(),
                mesh.shape, width, height, source->name);
    }
    double x, y, w, h;
    cairo_recording_surface_ink_extents(coverage.get(), &x, &y, &w, &h);
    PixelBox box = MeshPixels(art.mesh, toPixels, page.get());
    box.left = std::max(box.left, int(std::clamp(std::floor(x), -1.0, double(width))));
    box.top = std::max(box.top, int(std::clamp(std::floor(y), -1.0, double(height))));
    box.right = std::min(box.right, int(std::clamp(std::ceil(x + w), -1.0, double(width))));
    box.bottom = std::min(box.bottom, int(std::clamp(std::ceil(y + h), -1.0, double(height))));
    if (box.Empty()) return;
    SurfacePtr mask(
        cairo_image_surface_create(CAIRO_FORMAT_A8, box.right - box.left, box.bottom - box.top),
        cairo_surface_destroy);
    ContextPtr maskCr(cairo_create(mask.get()), cairo_destroy);
    cairo_set_source_surface(maskCr.get(), coverage.get(), -box.left, -box.top);
    cairo_paint(maskCr.get());
    cairo_surface_flush(mask.get());
    cairo_save(cr.get());
    ClipToPixels(cr.get(), box);
    cairo_push_group(cr.get());
    cairo_set_matrix(cr.get(), &toPixels);
    PaintMesh(cr.get(), art.mesh, doc, mesh.bicubic ? MeshShading::kBicubic : MeshShading::kCoons);
    cairo_pop_group_to_source(cr.get());
    cairo_identity_matrix(cr.get());
    cairo_set_operator(cr.get(), cairo_operator_t(BlendOperator(art.blendMode)));
    cairo_mask_surface(cr.get(), mask.get(), box.left, box.top);
    cairo_restore(cr.get());
  };

  // Paint order: document order; an element that holds no mesh is drawn whole by
  // librsvg, one that does is taken apart.
  std::vector<pugi::xml_node> order;
  for (pugi::xml_node child = drawing.tree.xml.document_element().last_child(); child;
       child = child.previous_sibling())
    order.push_back(child);
  while (!order.empty()) {
    pugi::xml_node node = order.back();
    order.pop_back();
    if (node.type() != pugi::node_element || !IsDrawn(LocalName(node))) continue;
    auto meshes = meshesOf.find(node.internal_object());
    if (meshes != meshesOf.end()) {
      // The fill, then the stroke: a mesh, or what librsvg draws of the shape.
      for (const MeshPaint* mesh : meshes->second)
        if (mesh->fill) paintMesh(*mesh);
      DrawLayer(variants.plain.get(), cr.get(), node, width, height, source->name);
      for (const MeshPaint* mesh : meshes->second)
        if (!mesh->fill) paintMesh(*mesh);
    } else if (holdsMesh.count(node.internal_object())) {
      for (pugi::xml_node child = node.last_child(); child; child = child.previous_sibling())
        order.push_back(child);
    } else {
      DrawLayer(variants.plain.get(), cr.get(), node, width, height, source->name);
    }
  }
  return PngBytes(page.get());
}

}  // namespace quibtool
