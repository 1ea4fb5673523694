// Reading the mesh gradients of an SVG: which shape each mesh paints, with the maps
// between its coordinates and artwork coordinates, so that a writer can put edits back.
#pragma once

#include <pugixml.hpp>
#include <set>
#include <string>
#include <vector>

#include "SvgStyle.h"
#include "simhost/Document.h"

namespace quibtool {

struct SvgSource {
  std::string text;
  std::string name;
};

// One mesh gradient used as the fill or the stroke of one shape.
struct Binding {
  pugi::xml_node shape;
  const char* paint = "fill";  // or "stroke"
  pugi::xml_node used;         // the gradient the paint names
  pugi::xml_node rows;         // the gradient of the chain that holds the rows
  Affine toArt;                // gradient coordinates to artwork coordinates
  Affine userToArt;            // the shape's own coordinates to artwork coordinates
  simhost::Mesh original;
  HostReal opacity = 1;
  int32_t blendMode = 0;
  bool bicubic = false;  // type="bicubic": colours spread smoothly across patches
};

// The parsed file, its meshes as a document and, by position in the document's art,
// the shape and gradient each mesh came from.
struct Parsed {
  pugi::xml_document xml;
  std::vector<Binding> bindings;
  simhost::Document doc;
};

// The stops of one patch and the side each stands for: 0 top, 1 right, 2 bottom, 3 left.
// Sides shared with the patch above or to the left are left out, as SVG writes them.
struct PatchStop {
  int side;
  pugi::xml_node stop;
};
using PatchGrid = std::vector<std::vector<std::vector<PatchStop>>>;

// Parses the file; throws ToolError (status 3) naming the line and column of what it
// cannot read.
void ParseSvg(const SvgSource& source, Parsed* out);

// The stops of each patch of a gradient holding rows, rows in order; throws ToolError
// for stop counts SVG does not allow.
PatchGrid MeshPatches(const SvgSource& source, const pugi::xml_node& rows);

// Every id the file has and every id it refers to (url(#...), href="#..."), even ones
// nothing carries: a new id must be neither, or a dangling reference would find it.
std::set<std::string> TakenIds(const pugi::xml_node& root);

}  // namespace quibtool
