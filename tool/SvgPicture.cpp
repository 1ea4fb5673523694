#include "SvgPicture.h"

#include <gio/gio.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <vector>

#include "Librsvg.h"
#include "SvgMesh.h"
#include "SvgRead.h"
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

// One element of a drawing (with its ancestors' transforms, opacity and clipping) onto
// the page.
void DrawLayer(RsvgHandle* handle, cairo_t* cr, const std::string& id, cairo_surface_t* page,
               const std::string& name) {
  RsvgRectangle viewport{0, 0, double(cairo_image_surface_get_width(page)),
                         double(cairo_image_surface_get_height(page))};
  GError* error = nullptr;
  std::string ref = "#" + id;
  if (!rsvg_handle_render_layer(handle, cr, ref.c_str(), &viewport, &error)) {
    std::string reason = error ? error->message : "unknown error";
    g_clear_error(&error);
    throw ToolError(kExitBadDocument, name + ": librsvg cannot draw \"" + id + "\": " + reason);
  }
}

// Three copies of the drawing: as it is with no mesh paint, and with the shapes that
// meshes fill (or stroke) painted solid black and nothing else, as masks for the meshes.
struct Variants {
  RsvgPtr plain{nullptr, g_object_unref};
  RsvgPtr fillMask{nullptr, g_object_unref};
  RsvgPtr strokeMask{nullptr, g_object_unref};
};

Variants MakeVariants(const std::string& named, const std::string& name) {
  Variants variants;
  for (int kind = 0; kind < 3; ++kind) {
    Parsed parsed;
    ParseSvg(SvgSource{named, name}, &parsed);
    for (const Binding& binding : parsed.bindings) {
      pugi::xml_node shape = binding.shape;
      if (kind == 0) {
        SetProperty(shape, binding.paint, "none");
        continue;
      }
      // A mask is the shape's coverage: the masked paint solid black, the other none,
      // blended normally (the mesh is blended when it is painted).
      const char* masked = kind == 1 ? "fill" : "stroke";
      if (std::string(binding.paint) == masked) SetProperty(shape, masked, "#000000");
      SetProperty(shape, kind == 1 ? "stroke" : "fill", "none");
      SetProperty(shape, "mix-blend-mode", "normal");
    }
    RsvgPtr handle = LoadDrawing(parsed.xml, name);
    (kind == 0   ? variants.plain
     : kind == 1 ? variants.fillMask
                 : variants.strokeMask) = std::move(handle);
  }
  return variants;
}

}  // namespace

std::string RenderPicture(const simhost::Document& doc, const SvgSource* source,
                          const RenderOptions& options) {
  if (!source) return RenderPng(doc, options);
  // The drawing as it is written back, each drawn element named so that librsvg can draw
  // it alone.
  Parsed drawing;
  ParseSvg(SvgSource{WriteSvg(doc, source), source->name}, &drawing);
  std::set<std::string> taken = TakenIds(drawing.xml.document_element());
  int next = 0;
  std::vector<pugi::xml_node> pending{drawing.xml.document_element()};
  while (!pending.empty()) {
    pugi::xml_node node = pending.back();
    pending.pop_back();
    if (!IsDrawn(LocalName(node))) continue;
    if (!node.attribute("id")) {
      std::string id;
      do id = "quibmesh-drawn-" + std::to_string(++next);
      while (!taken.insert(id).second);
      node.append_attribute("id") = id.c_str();
    }
    for (pugi::xml_node child : node.children())
      if (child.type() == pugi::node_element) pending.push_back(child);
  }
  std::ostringstream saved;
  drawing.xml.save(saved, "", pugi::format_raw | pugi::format_no_escapes);
  const std::string named = saved.str();
  Parsed parsed;
  ParseSvg(SvgSource{named, source->name}, &parsed);
  Variants variants = MakeVariants(named, source->name);

  // The meshes of each shape, and the elements that hold such shapes.
  std::map<pugi::xml_node_struct*, std::vector<size_t>> meshesOf;
  std::set<pugi::xml_node_struct*> holdsMesh;
  for (size_t k = 0; k < parsed.bindings.size(); ++k) {
    meshesOf[parsed.bindings[k].shape.internal_object()].push_back(k);
    for (pugi::xml_node up = parsed.bindings[k].shape.parent(); up; up = up.parent())
      holdsMesh.insert(up.internal_object());
  }

  SurfacePtr page = WhitePage(parsed.doc, options);
  ContextPtr cr(cairo_create(page.get()), cairo_destroy);
  SurfacePtr mask(
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cairo_image_surface_get_width(page.get()),
                                 cairo_image_surface_get_height(page.get())),
      cairo_surface_destroy);
  const cairo_matrix_t toPixels = ArtToPixels(parsed.doc, options);
  auto paintMesh = [&](size_t k) {
    const Binding& binding = parsed.bindings[k];
    const simhost::ArtObject& art = parsed.doc.art[k];
    ContextPtr maskCr(cairo_create(mask.get()), cairo_destroy);
    cairo_set_operator(maskCr.get(), CAIRO_OPERATOR_CLEAR);
    cairo_paint(maskCr.get());
    cairo_set_operator(maskCr.get(), CAIRO_OPERATOR_OVER);
    const bool fill = std::string(binding.paint) == "fill";
    DrawLayer(fill ? variants.fillMask.get() : variants.strokeMask.get(), maskCr.get(),
              binding.shape.attribute("id").value(), mask.get(), source->name);
    cairo_surface_flush(mask.get());
    PatternPtr pattern = MeshPattern(art.mesh, parsed.doc,
                                     binding.bicubic ? MeshShading::kBicubic : MeshShading::kCoons);
    if (!pattern) return;
    cairo_save(cr.get());
    cairo_set_matrix(cr.get(), &toPixels);
    cairo_set_source(cr.get(), pattern.get());
    cairo_identity_matrix(cr.get());
    cairo_set_operator(cr.get(), cairo_operator_t(BlendOperator(art.blendMode)));
    cairo_mask_surface(cr.get(), mask.get(), 0, 0);
    cairo_restore(cr.get());
  };

  // Paint order: document order; an element that holds no mesh is drawn whole by
  // librsvg, one that does is taken apart.
  std::vector<pugi::xml_node> order;
  for (pugi::xml_node child = parsed.xml.document_element().last_child(); child;
       child = child.previous_sibling())
    order.push_back(child);
  while (!order.empty()) {
    pugi::xml_node node = order.back();
    order.pop_back();
    if (node.type() != pugi::node_element || !IsDrawn(LocalName(node))) continue;
    auto meshes = meshesOf.find(node.internal_object());
    if (meshes != meshesOf.end()) {
      // The fill, then the stroke: a mesh, or what librsvg draws of the shape.
      for (size_t k : meshes->second)
        if (std::string(parsed.bindings[k].paint) == "fill") paintMesh(k);
      DrawLayer(variants.plain.get(), cr.get(), node.attribute("id").value(), page.get(),
                source->name);
      for (size_t k : meshes->second)
        if (std::string(parsed.bindings[k].paint) == "stroke") paintMesh(k);
    } else if (holdsMesh.count(node.internal_object())) {
      for (pugi::xml_node child = node.last_child(); child; child = child.previous_sibling())
        order.push_back(child);
    } else {
      DrawLayer(variants.plain.get(), cr.get(), node.attribute("id").value(), page.get(),
                source->name);
    }
  }
  return PngBytes(page.get());
}

}  // namespace quibtool
