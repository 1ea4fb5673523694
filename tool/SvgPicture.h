// Pictures of documents: an SVG drawing as Inkscape shows it, anything else as its meshes
// on a white page.
#pragma once

#include <memory>
#include <string>

#include "Render.h"
#include "simhost/Document.h"

namespace quibtool {

struct SvgSource;
struct SvgDrawing;
struct Parsed;

// What a picture needs of an SVG, taken from the file as it is read (the parse itself is
// not kept: it holds every mesh).
std::shared_ptr<const SvgDrawing> TakeDrawing(const Parsed& parsed);

// The picture as PNG file bytes. For a document read from an SVG, the drawing as it is
// written back: librsvg draws everything that is not a mesh, in paint order, and each
// mesh is painted through the shape it fills or strokes, as librsvg draws that shape
// (transforms, stroke width, opacity, clipping). Throws ToolError when librsvg cannot
// read the drawing.
std::string RenderPicture(const simhost::Document& doc, const SvgSource* source,
                          const RenderOptions& options);

}  // namespace quibtool
