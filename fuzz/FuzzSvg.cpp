// SVG mesh gradients: whatever the reader accepts is written back into its file (with
// every mesh moved, so the changed patches are rewritten) and as a new file, and both
// read again to meshes of the same shape.
#include "FuzzSupport.h"
#include "SvgMesh.h"
#include "ToolError.h"

namespace {

void ReadsAgain(const std::string& text, const simhost::Document& written) {
  simhost::Document again = quibfuzz::ReadsBack(
      [&] { return quibtool::ReadSvg(text, "written.svg").doc; }, "a written SVG reads again");
  quibfuzz::Expect(again.art.size() == written.art.size(), "every mesh is read again");
  for (size_t n = 0; n < again.art.size(); ++n)
    quibfuzz::Expect(again.art[n].mesh.ni == written.art[n].mesh.ni &&
                         again.art[n].mesh.nj == written.art[n].mesh.nj,
                     "a mesh keeps its patch counts");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
  quibtool::SvgDocument svg;
  try {
    svg = quibtool::ReadSvg(quibfuzz::Text(data, size), "fuzz.svg");
  } catch (const quibtool::ToolError&) {
    return 0;
  }
  for (simhost::ArtObject& art : svg.doc.art)
    for (simhost::MeshVertex& vertex : art.mesh.vertices) {
      vertex.anchor.h += 1;
      for (HostRealPoint& tangent : vertex.tangent) tangent.h += 1;
    }
  std::string back;
  try {
    back = quibtool::WriteSvg(svg.doc, svg.source.get());
  } catch (const quibtool::ToolError&) {
    return 0;  // a mesh the file cannot take back (a flat transform) is refused
  }
  ReadsAgain(back, svg.doc);
  ReadsAgain(quibtool::WriteSvg(svg.doc, nullptr), svg.doc);
  return 0;
}
