// Reading the mesh gradients of an SVG: which shape each mesh paints, with the maps
// between its coordinates and artwork coordinates, so that a writer can put edits back.
#pragma once

#include <cstdint>
#include <memory>
#include <pugixml.hpp>
#include <set>
#include <string>
#include <vector>

#include "SvgStyle.h"
#include "simhost/Document.h"

namespace quibtool {

// A stretch of the file's text: an attribute's value, without its quotes.
struct TextSpan {
  static constexpr uint32_t kAbsent = UINT32_MAX;
  uint32_t at = 0;
  uint32_t size = kAbsent;  // kAbsent: the element has no such attribute
  bool present() const { return size != kAbsent; }
};

// Where an element's attributes stand in the file's text.
struct TagSpots {
  uint32_t nameEnd = 0;  // just after the element's name, where a new attribute goes
  std::vector<std::pair<std::string, TextSpan>> attributes;
};

// Where one stop of a mesh stands in the text, and which side of which patch it gives.
struct StopSpots {
  uint32_t nameEnd = 0;
  uint32_t patch = 0;  // row * patches in a row + column
  uint8_t side = 0;    // 0 top, 1 right, 2 bottom, 3 left
  TextSpan path, style, stopColor;
};

// What putting one mesh back needs, kept from reading so that the file is not parsed again
// for writing: the mesh as read, its maps, and where the shape, the gradient and each stop
// stand in the text.
struct MeshSource {
  simhost::Mesh original;
  HostReal opacity = 1;
  int32_t blendMode = 0;
  Affine toArt;          // gradient coordinates to artwork coordinates
  Affine userToArt;      // the shape's own coordinates to artwork coordinates
  bool ownRows = false;  // the gradient the paint names holds the rows (no href for them)
  TagSpots shape, gradient;
  std::vector<StopSpots> stops;  // rows in order, each patch's stops in order; with ownRows
};

struct SvgDrawing;  // what a picture needs of the file (SvgPicture.h)

struct SvgSource {
  std::string text;
  std::string name;
  // By position in the document's art, as ReadSvg found them; empty when the text's places
  // are not known (a file in another encoding than UTF-8), and then a write parses the
  // file again.
  std::vector<MeshSource> meshes = {};
  // What a picture needs of the file, taken when it is read.
  std::shared_ptr<const SvgDrawing> drawing = nullptr;
};

// One mesh gradient used as the fill or the stroke of one shape.
struct Binding {
  pugi::xml_node shape;
  const char* paint = "fill";  // or "stroke"
  pugi::xml_node used;         // the gradient the paint names
  pugi::xml_node rows;         // the gradient of the chain that holds the rows
  Affine toArt;                // gradient coordinates to artwork coordinates
  Affine userToArt;            // the shape's own coordinates to artwork coordinates
  HostReal opacity = 1;
  int32_t blendMode = 0;
  bool bicubic = false;  // type="bicubic": colours spread smoothly across patches
};

// The parsed file, its meshes as a document and, by position in the document's art,
// the shape and gradient each mesh came from.
struct Parsed {
  std::string buffer;  // the text the tree was parsed in, in place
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
// cannot read. Line ends are kept as written. Text of nothing but whitespace is kept
// only for a tree that is written out again (keepWhitespace), or whose text is drawn or
// measured (a drawing with <text>): a tree only read is much smaller without it.
void ParseSvg(const SvgSource& source, Parsed* out, bool keepWhitespace = true);

// Where the meshes stand in the file's text, from its tree (their `original` meshes are
// left to the caller). When the places are needed and not known (the tree was not parsed
// from the text in place: another encoding than UTF-8), nothing.
std::vector<MeshSource> MeshSources(const SvgSource& source, const Parsed& parsed,
                                    bool placesNeeded);

// The stops of each patch of a gradient holding rows, rows in order; throws ToolError
// for stop counts SVG does not allow.
PatchGrid MeshPatches(const SvgSource& source, const pugi::xml_node& rows);

// Every id the file has and every id it refers to (url(#...), href="#..."), even ones
// nothing carries: a new id must be neither, or a dangling reference would find it.
std::set<std::string> TakenIds(const pugi::xml_node& root);

}  // namespace quibtool
