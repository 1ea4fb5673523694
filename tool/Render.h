// Pictures of documents with cairo: each mesh drawn as its Coons patches with its
// opacity and blending mode, on a white page.
#pragma once

#include <cairo.h>

#include <array>
#include <memory>
#include <string>

#include "simhost/Document.h"

namespace quibtool {

struct RenderOptions {
  double scale = 1;  // pixels per point: dpi / 72, or the wanted width / page width
};

// The longest side of a picture, in pixels.
constexpr int kMaxPicturePixels = 20000;

// The picture as PNG file bytes: a white page and each mesh whole (for documents that
// did not come from an SVG; SvgPicture.h draws an SVG's whole drawing).
std::string RenderPng(const simhost::Document& doc, const RenderOptions& options);

// How colour spreads inside a mesh's patches: between the corners of each Coons patch,
// or along a smooth surface through every vertex colour, as Inkscape shows
// type="bicubic" (each patch cut into 8 x 8 smaller ones whose corners follow the
// surface).
enum class MeshShading { kCoons, kBicubic };

// Paints the mesh onto the target of `cr`, whose user space is artwork coordinates: its
// patches in drawing order (rows of j in order, each from low to high i, so later
// patches lie on top), with cr's operator. Memory stays small and time follows the
// patches' area however many there are. A mesh whose vertex count does not match its
// patch counts paints nothing.
void PaintMesh(cairo_t* cr, const simhost::Mesh& mesh, const simhost::Document& doc,
               MeshShading shading);

// A box of whole pixels, right and bottom excluded.
struct PixelBox {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool Empty() const { return right <= left || bottom <= top; }
};
// The pixels of the page a mesh can paint: the box of its patches' control points,
// within the page.
PixelBox MeshPixels(const simhost::Mesh& mesh, const cairo_matrix_t& toPixels,
                    cairo_surface_t* page);
// Narrows cr's clip to the box, given in device pixels.
void ClipToPixels(cairo_t* cr, const PixelBox& box);

using SurfacePtr = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;
using ContextPtr = std::unique_ptr<cairo_t, decltype(&cairo_destroy)>;

// A white page of the document's size at the options' scale. Throws ToolError (output)
// for a picture larger than kMaxPicturePixels a side, and for a mesh point too far off
// the page to draw (beyond twice the picture's larger side), naming it.
SurfacePtr WhitePage(const simhost::Document& doc, const RenderOptions& options);
// The map from artwork coordinates to the page's pixels.
cairo_matrix_t ArtToPixels(const simhost::Document& doc, const RenderOptions& options);

// The surface as PNG file bytes; throws ToolError when cairo cannot encode it.
std::string PngBytes(cairo_surface_t* surface);

// A vertex colour as it is shown, red, green, blue in 0..1. Grey and process colours
// are ink amounts (0 no ink, 1 full ink); a custom colour's tint is the amount of the
// document's custom colour numbered by its reference.
std::array<double, 3> DisplayRgb(const HostColor& color, const simhost::Document& doc);

// The cairo operator of one of the host's 16 blending modes; unknown modes draw normally.
int BlendOperator(int32_t blendMode);
const char* BlendModeName(int32_t blendMode);

}  // namespace quibtool
