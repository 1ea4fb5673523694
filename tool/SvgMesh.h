// SVG 2 mesh gradients: every mesh gradient used as a fill becomes one mesh object, and
// the edited meshes are written back into the same SVG with every other element kept.
#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "simhost/Document.h"

namespace quibtool {

struct SvgSource;  // the parsed file and where each mesh came from

struct SvgDocument {
  simhost::Document doc;
  std::shared_ptr<SvgSource> source;  // null for documents that did not come from SVG
  // For each art object, the id of the mesh gradient its shape's fill or stroke names,
  // and which of the two ("fill" or "stroke") it is.
  std::vector<std::string> gradientIds;
  std::vector<std::string> paints;
};

// Reads the file's mesh gradients as RGB meshes in artwork coordinates (points, y up,
// the page from the root's physical size). Throws ToolError for malformed XML (line,
// column), an SVG with no mesh gradient used as a fill or stroke, or a mesh it cannot
// read.
SvgDocument ReadSvg(std::string text, const std::string& sourceName);

// Writes the document: into the SVG it came from when there is one (meshes rewritten
// only where they changed), otherwise as a new SVG with one outlined shape per mesh.
// Written as it goes.
void WriteSvg(std::ostream& out, const simhost::Document& doc, const SvgSource* source);
std::string WriteSvg(const simhost::Document& doc, const SvgSource* source);

}  // namespace quibtool
