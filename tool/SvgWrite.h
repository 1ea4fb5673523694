// Writing a document's edits back into the SVG it came from: what other pieces share.
#pragma once

#include <pugixml.hpp>

#include "SvgRead.h"
#include "simhost/Document.h"

namespace quibtool {

// What a write-back changes on the shape a mesh paints: its opacity and blending mode
// where the object's differ from the file's, and the size of a rectangle the tool made to
// cover a mesh that changed. `shape` is the shape in a tree of the file.
void PutShapeEdits(pugi::xml_node shape, const simhost::ArtObject& art, const MeshSource& before);

}  // namespace quibtool
