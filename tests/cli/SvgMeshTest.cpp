// SVG mesh gradients: what Inkscape writes is read in artwork coordinates, and edits go
// back into the same file with everything else as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <pugixml.hpp>
#include <set>
#include <vector>

#include "PictureSupport.h"
#include "Render.h"
#include "Sample.h"
#include "SvgMesh.h"
#include "SvgRead.h"
#include "ToolError.h"

namespace quibtool {
namespace {

const std::string kInkscapeFile = std::string(QUIB_TEST_DATA) + "/inkscape-mesh.svg";

// Points per millimetre: the fixture is 200 mm x 150 mm with a viewBox of 200 x 150.
const double kMm = 72 / 25.4;

// The fixture's gradient point (x, y) in artwork coordinates, worked out by hand from
// its gradientTransform, the rect's rotate(12) and the 150-unit-high viewBox.
HostRealPoint Expected(double x, double y) {
  x += 14.262065;
  y += -24.775561;
  double a = 12 * 3.14159265358979323846 / 180;
  double rx = x * std::cos(a) - y * std::sin(a), ry = x * std::sin(a) + y * std::cos(a);
  return {HostReal(rx * kMm), HostReal((150 - ry) * kMm)};
}

void ExpectNear(HostRealPoint actual, HostRealPoint expected, double tolerance = 1e-3) {
  EXPECT_NEAR(actual.h, expected.h, tolerance);
  EXPECT_NEAR(actual.v, expected.v, tolerance);
}

TEST(SvgMesh, ReadsTheMeshInkscapeWrote) {
  SvgDocument svg = ReadSvg(clitest::ReadBytes(kInkscapeFile), "inkscape-mesh.svg");
  EXPECT_FLOAT_EQ(svg.doc.width, 200 * kMm);
  EXPECT_FLOAT_EQ(svg.doc.height, 150 * kMm);
  ASSERT_EQ(svg.doc.art.size(), 1u);
  const simhost::ArtObject& art = svg.doc.art[0];
  EXPECT_EQ(art.id, "rect1");
  EXPECT_TRUE(art.selected);
  const simhost::Mesh& mesh = art.mesh;
  ASSERT_EQ(mesh.ni, 3);  // patch columns
  ASSERT_EQ(mesh.nj, 2);  // rows
  const double xs[4] = {20, 70, 120, 180}, ys[3] = {30, 70, 120};
  for (int i = 0; i <= 3; ++i)
    for (int j = 0; j <= 2; ++j) {
      SCOPED_TRACE("vertex " + std::to_string(i) + "," + std::to_string(j));
      ExpectNear(mesh.At(i, j).anchor, Expected(xs[i], ys[j]));
    }
  // Corner colours, including shared corners whose stop carries no colour of its own
  // and the last one given as an attribute rather than in the style.
  const struct {
    int i, j;
    uint32_t rgb;
  } colours[] = {{0, 0, 0xff0000}, {1, 0, 0xffff00}, {1, 1, 0x00ff00}, {0, 1, 0x0000ff},
                 {2, 0, 0xff00ff}, {2, 1, 0x00ffff}, {3, 0, 0xffffff}, {3, 1, 0x000000},
                 {1, 2, 0x808080}, {0, 2, 0xff8000}, {2, 2, 0x8000ff}, {3, 2, 0xffffff}};
  for (const auto& c : colours) {
    const HostColor& colour = mesh.At(c.i, c.j).color;
    EXPECT_EQ(colour.kind, kHostColorRGB);
    EXPECT_NEAR(colour.c[0].value, ((c.rgb >> 16) & 255) / 255.0, 1e-6) << c.i << "," << c.j;
    EXPECT_NEAR(colour.c[1].value, ((c.rgb >> 8) & 255) / 255.0, 1e-6) << c.i << "," << c.j;
    EXPECT_NEAR(colour.c[2].value, (c.rgb & 255) / 255.0, 1e-6) << c.i << "," << c.j;
  }
  using simhost::kSegIPlus, simhost::kSegJMinus, simhost::kSegIMinus, simhost::kSegJPlus;
  // Curved sides: "c 16.6667,-8 33.3333,8 50,0" from (70,30), and the right side of the
  // first patch arriving at (70,70); straight "l" sides get thirds.
  ExpectNear(mesh.At(1, 0).tangent[kSegIPlus], Expected(86.6667, 22));
  ExpectNear(mesh.At(2, 0).tangent[kSegIMinus], Expected(103.3333, 38));
  ExpectNear(mesh.At(1, 1).tangent[kSegJMinus], Expected(70, 56.6667));
  ExpectNear(mesh.At(3, 0).tangent[kSegIMinus], Expected(160, 30));
  // Slots with no neighbour rest on the anchor.
  ExpectNear(mesh.At(0, 0).tangent[kSegIMinus], mesh.At(0, 0).anchor, 0);
  ExpectNear(mesh.At(3, 2).tangent[kSegJPlus], mesh.At(3, 2).anchor, 0);
}

TEST(SvgMesh, UnchangedDocumentIsWrittenBackByteForByte) {
  std::string text = clitest::ReadBytes(kInkscapeFile);
  SvgDocument svg = ReadSvg(text, "in.svg");
  EXPECT_TRUE(WriteSvg(svg.doc, svg.source.get()) == text);
}

TEST(SvgMesh, EditsGoBackIntoTheSameFile) {
  std::string text = clitest::ReadBytes(kInkscapeFile);
  SvgDocument svg = ReadSvg(text, "in.svg");
  simhost::Mesh& mesh = svg.doc.art[0].mesh;
  simhost::MeshVertex& moved = mesh.At(2, 1);
  moved.anchor.h += 5;
  moved.anchor.v -= 3;
  moved.tangent[simhost::kSegJPlus].h += 5;
  // The mesh's origin, the gradient's x and y; its slots without neighbours go with it.
  for (HostRealPoint* p : {&mesh.At(0, 0).anchor, &mesh.At(0, 0).tangent[simhost::kSegIMinus],
                           &mesh.At(0, 0).tangent[simhost::kSegJMinus]})
    p->h += 1;
  mesh.At(0, 0).color.c[0].value = 0;
  mesh.At(0, 0).color.c[2].value = 1;  // red becomes blue
  svg.doc.art[0].blendMode = 1;
  std::string written = WriteSvg(svg.doc, svg.source.get());

  SvgDocument back = ReadSvg(written, "out.svg");
  const simhost::Mesh& reread = back.doc.art[0].mesh;
  for (size_t n = 0; n < mesh.vertices.size(); ++n) {
    ExpectNear(reread.vertices[n].anchor, mesh.vertices[n].anchor);
    for (int slot = 0; slot < 4; ++slot)
      ExpectNear(reread.vertices[n].tangent[size_t(slot)], mesh.vertices[n].tangent[size_t(slot)]);
  }
  EXPECT_EQ(reread.At(0, 0).color.c[2].value, 1);
  EXPECT_EQ(reread.At(0, 0).color.c[0].value, 0);
  EXPECT_EQ(back.doc.art[0].blendMode, 1);
  // Everything else stays: ids, Inkscape's script, the rect and its transform.
  for (const char* kept :
       {"id=\"stop17\"", "id=\"mesh_polyfill\"", "transform=\"rotate(12)\"", "sodipodi:namedview",
        "gradientTransform=\"translate(14.262065,-24.775561)\"", "mix-blend-mode:multiply"})
    EXPECT_NE(written.find(kept), std::string::npos) << kept;
  // Sides that did not move keep their text exactly.
  EXPECT_NE(written.find("path=\"l 60,0\""), std::string::npos);
  EXPECT_NE(written.find("path=\"c -16.6667,0 -33.3333,0 -50,0\""), std::string::npos);
}

TEST(SvgMesh, NewFileFromADocumentReadsBackAsTheSameMesh) {
  simhost::Document sample = SampleDocument();
  std::string written = WriteSvg(sample, nullptr);
  SvgDocument back = ReadSvg(written, "new.svg");
  ASSERT_EQ(back.doc.art.size(), 1u);
  EXPECT_EQ(back.doc.width, sample.width);
  EXPECT_EQ(back.doc.height, sample.height);
  const simhost::Mesh &a = sample.art[0].mesh, &b = back.doc.art[0].mesh;
  ASSERT_EQ(a.ni, b.ni);
  ASSERT_EQ(a.nj, b.nj);
  for (size_t n = 0; n < a.vertices.size(); ++n) {
    ExpectNear(b.vertices[n].anchor, a.vertices[n].anchor);
    for (int slot = 0; slot < 4; ++slot)
      ExpectNear(b.vertices[n].tangent[size_t(slot)], a.vertices[n].tangent[size_t(slot)]);
    for (int c = 0; c < 3; ++c)  // colours go through #rrggbb
      EXPECT_NEAR(b.vertices[n].color.c[c].value, a.vertices[n].color.c[c].value, 0.5 / 255 + 1e-6);
  }
}

TEST(SvgMesh, AGradientSharedByTwoShapesIsSplitWhenOneChanges) {
  const std::string text =
      R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="100pt" height="100pt" viewBox="0 0 100 100">
<defs><meshgradient id="m" x="0" y="0"><meshrow><meshpatch>
<stop path="l 10,0" style="stop-color:#ff0000"/><stop path="l 0,10" stop-color="#00ff00"/>
<stop path="l -10,0" stop-color="blue"/><stop path="l 0,-10" stop-color="rgb(255,255,0)"/>
</meshpatch></meshrow></meshgradient></defs>
<rect id="a" width="10" height="10" fill="url(#m)"/>
<rect id="b" width="10" height="10" style="fill:url(#m)" transform="translate(50,0)"/>
</svg>)svg";
  SvgDocument svg = ReadSvg(text, "shared.svg");
  ASSERT_EQ(svg.doc.art.size(), 2u);
  ExpectNear(svg.doc.art[1].mesh.At(1, 1).anchor, {60, 90});
  EXPECT_NEAR(svg.doc.art[0].mesh.At(0, 1).color.c[1].value, 1, 1e-6);  // yellow
  svg.doc.art[1].mesh.At(1, 1).anchor.h += 2;
  std::string written = WriteSvg(svg.doc, svg.source.get());
  SvgDocument back = ReadSvg(written, "out.svg");
  ExpectNear(back.doc.art[0].mesh.At(1, 1).anchor, {10, 90});
  ExpectNear(back.doc.art[1].mesh.At(1, 1).anchor, {62, 90});
}

TEST(SvgMesh, RefusesFilesItCannotReadNamingWhere) {
  const std::pair<std::string, const char*> cases[] = {
      {"<svg xmlns=\"http://www.w3.org/2000/svg\">\n<rect>\n</svg>",
       "line 3, column 3: malformed XML"},
      {"<svg xmlns=\"http://www.w3.org/2000/svg\"><rect fill=\"red\"/></svg>",
       "no mesh gradient is used as a fill"},
      {"<html/>", "the root element is not <svg>"},
      {R"svg(<svg><defs><meshgradient id="m"><meshrow><meshpatch><stop path="l 1,0"/>
       </meshpatch></meshrow></meshgradient></defs><rect fill="url(#m)"/></svg>)svg",
       "line 1, column 42: <meshpatch>: a patch in row 1, column 1 needs 4 stops, not 1"},
      {R"svg(<svg><defs><meshgradient id="m"><meshrow><meshpatch><stop path="q 1,0 2,2"/>
       <stop path="l 0,1"/><stop path="l -1,0"/><stop path="l 0,-1"/>
       </meshpatch></meshrow></meshgradient></defs><rect fill="url(#m)"/></svg>)svg",
       "cannot read path \"q 1,0 2,2\""},
      {R"svg(<svg><defs><meshgradient id="m"><meshrow><meshpatch><stop path="l 1,0" stop-color="#12345"/>
       <stop path="l 0,1"/><stop path="l -1,0"/><stop path="l 0,-1"/>
       </meshpatch></meshrow></meshgradient></defs><rect fill="url(#m)"/></svg>)svg",
       "cannot read stop-color \"#12345\""},
  };
  for (const auto& [text, problem] : cases) {
    try {
      ReadSvg(text, "bad.svg");
      ADD_FAILURE() << "accepted: " << problem;
    } catch (const ToolError& error) {
      EXPECT_EQ(error.status(), kExitBadDocument);
      EXPECT_NE(std::string(error.what()).find(problem), std::string::npos) << error.what();
    }
  }
}

// A one-patch gradient in objectBoundingBox units (0..1 each way) and `shapes`, in a
// hidden layer turned by 30 degrees about (40, 55), on a page whose viewBox starts at
// (10, 20).
std::string InBoundingBoxUnits(const std::string& shapes) {
  return R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="100pt" height="100pt" viewBox="10 20 100 100">
<defs><meshgradient id="m" gradientUnits="objectBoundingBox" x="0" y="0"><meshrow><meshpatch>
<stop path="l 1,0"/><stop path="l 0,1"/><stop path="l -1,0"/><stop path="l 0,-1"/>
</meshpatch></meshrow></meshgradient></defs>
<g style="display:none" transform="rotate(30,40,55)">)svg" +
         shapes + "</g></svg>";
}

// The point (x, y) of that layer in artwork coordinates.
HostRealPoint OnTurnedLayer(double x, double y) {
  const double a = 30 * 3.14159265358979323846 / 180, dx = x - 40, dy = y - 55;
  return {HostReal(40 + dx * std::cos(a) - dy * std::sin(a) - 10),
          HostReal(120 - (55 + dx * std::sin(a) + dy * std::cos(a)))};
}

// Every shape's box without its stroke is (30, 40) to (50, 70) in the layer's user space
// (the shape's own, but for the last two); `P` stands for the paint.
TEST(SvgMesh, ObjectBoundingBoxUnitsScaleToTheShapesGeometry) {
  const std::string shapes[] = {
      R"~(<rect x="30" y="40" width="20" height="30" P/>)~",
      R"~(<ellipse cx="40" cy="55" rx="10" ry="15" P/>)~",
      R"~(<path d="M 30,70 C 30,30 50,30 50,70 Z" P/>)~",
      R"~(<polygon points="30,40 50,40 50,70" P/>)~",
      R"~(<polyline points="30,40 50,70" P/>)~",
      R"~(<line x1="30" y1="70" x2="50" y2="40" P/>)~",
      R"~(<path d="m 0,0 20,0 v 30" transform="translate(30,40)" P/>)~",
      R"~(<svg x="5" y="5" width="50" height="50" viewBox="0 0 100 100">
          <path d="M 50,70 H 90 V 130 Z" P/></svg>)~",
  };
  for (std::string shape : shapes) {
    SCOPED_TRACE(shape);
    shape.replace(shape.find(" P/>"), 4, R"~( fill="url(#m)" stroke="black" stroke-width="8"/>)~");
    SvgDocument svg = ReadSvg(InBoundingBoxUnits(shape), "bbox.svg");
    ASSERT_EQ(svg.doc.art.size(), 1u);
    ExpectNear(svg.doc.art[0].mesh.At(0, 0).anchor, OnTurnedLayer(30, 40));
    ExpectNear(svg.doc.art[0].mesh.At(1, 0).anchor, OnTurnedLayer(50, 40));
    ExpectNear(svg.doc.art[0].mesh.At(1, 1).anchor, OnTurnedLayer(50, 70));
  }
}

TEST(SvgMesh, ObjectBoundingBoxUnitsOnTextMeasureItsSpaces) {
  // A space of nothing but whitespace between two runs widens the text's box.
  auto width = [](const char* between) {
    SvgDocument svg = ReadSvg(
        InBoundingBoxUnits(std::string(R"~(<text x="30" y="60" font-size="10" fill="url(#m)">)~") +
                           "<tspan>ab</tspan>" + between + "<tspan>cd</tspan></text>"),
        "text.svg");
    const simhost::Mesh& mesh = svg.doc.art[0].mesh;
    return std::hypot(mesh.At(1, 0).anchor.h - mesh.At(0, 0).anchor.h,
                      mesh.At(1, 0).anchor.v - mesh.At(0, 0).anchor.v);
  };
  EXPECT_GT(width("   "), width("") + 1);
}

TEST(SvgMesh, ObjectBoundingBoxUnitsOnAShapeWithNoAreaAreRefused) {
  const char* const shapes[] = {
      R"~(<path id="flat" d="M 0,5 H 10" fill="url(#m)"/>)~",
      R"~(<line id="flat" x1="3" y1="0" x2="3" y2="9" fill="url(#m)"/>)~",
      R"~(<text id="flat" x="3" y="9" fill="url(#m)"></text>)~",
      R"~(<polygon id="flat" points="" fill="url(#m)"/>)~",
  };
  for (const char* shape : shapes) {
    try {
      ReadSvg(InBoundingBoxUnits(shape), "flat.svg");
      ADD_FAILURE() << "accepted: " << shape;
    } catch (const ToolError& error) {
      EXPECT_EQ(error.status(), kExitBadDocument);
      EXPECT_NE(std::string(error.what()).find("id=\"flat\">: the shape has an empty bounding box"),
                std::string::npos)
          << error.what();
    }
  }
}

}  // namespace
}  // namespace quibtool

namespace quibtool {
namespace {

// A one-patch gradient "m" (10 x 10 from the origin) and the shapes after it.
std::string WithMesh(const std::string& rootAttributes, const std::string& shapes,
                     const std::string& style = "") {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" " + rootAttributes + ">" + style +
         R"~(<defs><meshgradient id="m" x="0" y="0"><meshrow><meshpatch>
<stop path="l 10,0" stop-color="#ff0000"/><stop path="l 0,10" stop-color="#00ff00"/>
<stop path="l -10,0" stop-color="#0000ff"/><stop path="l 0,-10" stop-color="#ffff00"/>
</meshpatch></meshrow></meshgradient></defs>)~" +
         shapes + "</svg>";
}

TEST(SvgMesh, FindsEveryWayAShapeIsPaintedWithAMesh) {
  const std::string pt = "width=\"100pt\" height=\"100pt\" viewBox=\"0 0 100 100\"";
  const struct {
    const char* name;
    std::string text;
    std::vector<std::string> ids;  // the objects, in order
  } cases[] = {
      {"stroke only",
       WithMesh(pt, R"~(<path id="p" d="M0 0H10" style="fill:none;stroke:url(#m)"/>)~"),
       {"p"}},
      {"fill and stroke",
       WithMesh(pt, R"~(<rect id="r" width="9" height="9" fill="url(#m)" stroke="url(#m)"/>)~"),
       {"r", "r"}},
      {"CSS rules by type, class and id",
       WithMesh(
           pt,
           R"~(<rect id="a" class="x y" width="1" height="1"/><circle id="b" r="1"/><rect id="c" width="1" height="1"/>)~",
           "<style>/* rules */ rect.x { fill: url(#m) } #b{fill:url(#m)!important} rect { stroke: "
           "red }</style>"),
       {"a", "b"}},
      {"the style attribute wins over a rule",
       WithMesh(pt, R"~(<rect id="a" class="x" style="fill:red" width="1" height="1"/>)~",
                "<style>.x{fill:url(#m)}</style>"),
       {}},
      {"inherited from groups",
       WithMesh(
           pt,
           R"~(<g style="fill:url(#m)"><g><rect id="a" width="1" height="1"/><rect id="b" fill="none" width="1" height="1"/></g></g>)~"),
       {"a"}},
      {"not read inside defs or a symbol",
       WithMesh(pt,
                R"~(<symbol><rect id="s" fill="url(#m)"/></symbol><rect id="a" fill="url(#m)"/>)~"),
       {"a"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> ids;
    try {
      for (const simhost::ArtObject& art : ReadSvg(c.text, "in.svg").doc.art) ids.push_back(art.id);
    } catch (const ToolError& error) {
      EXPECT_TRUE(c.ids.empty()) << error.what();
    }
    EXPECT_EQ(ids, c.ids);
  }
}

TEST(SvgMesh, PlacesMeshesThroughUnitsViewBoxesAndNestedViewports) {
  const struct {
    const char* name;
    std::string text;
    HostRealPoint far;  // corner (1, 1) of the first mesh, in points
    double pageWidth, pageHeight;
  } cases[] = {
      // 1 user unit = 1 mm; the page is 150 mm x 100 mm.
      {"mm document",
       WithMesh(R"~(width="150mm" height="100mm" viewBox="0 0 150 100")~",
                R"~(<rect fill="url(#m)"/>)~"),
       {HostReal(10 * 72 / 25.4), HostReal(90 * 72 / 25.4)},
       150 * 72 / 25.4,
       100 * 72 / 25.4},
      // No unit is px: 3/4 of a point.
      {"px document",
       WithMesh(R"~(width="400" height="200")~", R"~(<rect fill="url(#m)"/>)~"),
       {7.5, 142.5},
       300,
       150},
      // viewBox scaled by 2 on both axes.
      {"viewBox scaling",
       WithMesh(R"~(width="200pt" height="200pt" viewBox="0 0 100 100")~",
                R"~(<rect fill="url(#m)"/>)~"),
       {20, 180},
       200,
       200},
      // The nested viewport puts its 10 x 10 viewBox into 40 x 40 at (50, 0).
      {"nested svg",
       WithMesh(
           R"~(width="100pt" height="100pt" viewBox="0 0 100 100")~",
           R"~(<svg x="50" y="0" width="40" height="40" viewBox="0 0 10 10"><rect fill="url(#m)"/></svg>)~"),
       {90, 60},
       100,
       100},
      {"transformed group and gradientTransform",
       std::string(
           R"~(<svg xmlns="http://www.w3.org/2000/svg" width="100pt" height="100pt" viewBox="0 0 100 100"><defs><meshgradient id="m" x="0" y="0" gradientTransform="scale(2)"><meshrow><meshpatch><stop path="l 10,0"/><stop path="l 0,10"/><stop path="l -10,0"/><stop path="l 0,-10"/></meshpatch></meshrow></meshgradient></defs><g transform="translate(30,5)"><rect fill="url(#m)"/></g></svg>)~"),
       {50, 75},
       100,
       100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SvgDocument svg = ReadSvg(c.text, "in.svg");
    EXPECT_NEAR(svg.doc.width, c.pageWidth, 1e-3);
    EXPECT_NEAR(svg.doc.height, c.pageHeight, 1e-3);
    ExpectNear(svg.doc.art[0].mesh.At(1, 1).anchor, c.far);
  }
}

TEST(SvgMesh, HostileFilesAreRefusedWithAReason) {
  const std::string pt = "width=\"100pt\" height=\"100pt\" viewBox=\"0 0 100 100\"";
  std::string deep = "<rect fill=\"url(#m)\"/>";
  for (int n = 0; n < 20000; ++n) deep = "<g>" + deep + "</g>";
  const struct {
    const char* name;
    std::string text;
    const char* problem;  // empty: read without complaint
  } cases[] = {
      {"NaN in a stop path",
       std::string(
           R"~(<svg xmlns="http://www.w3.org/2000/svg"><defs><meshgradient id="m"><meshrow><meshpatch><stop path="c nan,0 1,0 1,0"/><stop path="l 0,1"/><stop path="l -1,0"/><stop path="l 0,-1"/></meshpatch></meshrow></meshgradient></defs><rect fill="url(#m)"/></svg>)~"),
       "cannot read path \"c nan,0 1,0 1,0\""},
      {"infinite viewBox", WithMesh("viewBox=\"0 0 inf 100\"", "<rect fill=\"url(#m)\"/>"),
       "cannot read viewBox"},
      {"NaN width", WithMesh("width=\"nan\"", "<rect fill=\"url(#m)\"/>"), "cannot read width"},
      {"NaN opacity", WithMesh(pt, "<rect fill=\"url(#m)\" opacity=\"nan\"/>"),
       "cannot read opacity \"nan\""},
      {"a transform beyond a 32-bit real",
       WithMesh(pt, "<rect fill=\"url(#m)\" transform=\"scale(1e39)\"/>"), "out of range"},
      {"an href loop",
       std::string(
           R"~(<svg xmlns="http://www.w3.org/2000/svg"><defs><meshgradient id="a" href="#b"/><meshgradient id="b" href="#a"/></defs><rect fill="url(#a)"/></svg>)~"),
       "the href chain of the gradient loops back to \"a\""},
      {"20,000 nested groups", WithMesh(pt, deep), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      ReadSvg(c.text, "bad.svg");
      EXPECT_STREQ(c.problem, "");
    } catch (const ToolError& error) {
      EXPECT_EQ(error.status(), kExitBadDocument);
      EXPECT_NE(std::string(c.problem), "");
      EXPECT_NE(std::string(error.what()).find(c.problem), std::string::npos) << error.what();
    }
  }
}

// Every id attribute of the text, in order.
// Every mesh read back has the patches, points and colours it was written with (the
// colours here are ones a file's 8-bit hex holds exactly).
void ExpectSameMeshes(const simhost::Document& got, const simhost::Document& want) {
  ASSERT_EQ(got.art.size(), want.art.size());
  for (size_t k = 0; k < want.art.size(); ++k) {
    SCOPED_TRACE(k);
    const simhost::Mesh &a = got.art[k].mesh, &b = want.art[k].mesh;
    ASSERT_EQ(a.ni, b.ni);
    ASSERT_EQ(a.nj, b.nj);
    for (size_t n = 0; n < b.vertices.size(); ++n) {
      ExpectNear(a.vertices[n].anchor, b.vertices[n].anchor);
      for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(a.vertices[n].color.c[c].value, b.vertices[n].color.c[c].value, 1e-6);
    }
  }
}

std::vector<std::string> Ids(const std::string& text) {
  std::vector<std::string> ids;
  for (size_t at = text.find(" id=\""); at != std::string::npos; at = text.find(" id=\"", at + 1))
    ids.push_back(text.substr(at + 5, text.find('"', at + 5) - at - 5));
  return ids;
}

TEST(SvgMesh, ASharedMeshOfManyPatchesSplitsIntoWholeCopiesWithFreshIds) {
  // 2 rows x 3 patches shared by three shapes, the third through an href; a dangling
  // reference to "g-1" must not be captured by a copy's new id.
  std::string rows;
  for (int r = 0; r < 2; ++r) {
    rows += "<meshrow id=\"row" + std::to_string(r) + "\">";
    for (int c = 0; c < 3; ++c) {
      rows += "<meshpatch id=\"p" + std::to_string(r) + std::to_string(c) + "\">";
      if (r == 0) rows += "<stop path=\"l 10,0\" stop-color=\"#ff0000\"/>";
      rows +=
          "<stop path=\"l 0,10\" stop-color=\"#00ff00\"/><stop path=\"l -10,0\" "
          "stop-color=\"#0000ff\"/>";
      if (c == 0) rows += "<stop path=\"l 0,-10\"/>";
      rows += "</meshpatch>";
    }
    rows += "</meshrow>";
  }
  const std::string text =
      R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape" xmlns:xlink="http://www.w3.org/1999/xlink" width="100pt" height="100pt" viewBox="0 0 100 100"><defs><meshgradient id="g" x="0" y="0">)~" +
      rows +
      R"~(</meshgradient><meshgradient id="h" xlink:href="#g"/></defs><rect id="a" fill="url(#g)"/><rect id="b" fill="url(#g)" transform="translate(0,50)"/><rect id="c" fill="url(#h)" transform="translate(50,0)"/><rect id="d" fill="url(#g-1)"/></svg>)~";
  SvgDocument svg = ReadSvg(text, "shared.svg");
  ASSERT_EQ(svg.doc.art.size(), 3u);
  EXPECT_EQ(svg.doc.art[0].mesh.ni, 3);
  EXPECT_EQ(svg.doc.art[0].mesh.nj, 2);
  // b and c change, a does not.
  svg.doc.art[1].mesh.At(3, 2).anchor.h += 4;
  svg.doc.art[2].mesh.At(1, 1).anchor.v += 2;
  std::string written = WriteSvg(svg.doc, svg.source.get());
  std::vector<std::string> ids = Ids(written);
  std::set<std::string> unique(ids.begin(), ids.end());
  EXPECT_EQ(unique.size(), ids.size()) << written;
  EXPECT_EQ(unique.count("g-1"), 0u) << "a dangling reference captured a new id";
  EXPECT_NE(written.find("inkscape:collect=\"always\""), std::string::npos);
  EXPECT_NE(written.find("<rect id=\"d\" fill=\"url(#g-1)\"/>"), std::string::npos);
  SvgDocument back = ReadSvg(written, "out.svg");
  ExpectSameMeshes(back.doc, svg.doc);
  // Written back again unchanged, the split file comes back byte for byte.
  EXPECT_TRUE(WriteSvg(back.doc, back.source.get()) == written);
}

TEST(SvgMesh, EachSplitCopyStartsFromTheFileNotFromAnotherShapesResult) {
  // Two shapes on one mesh, reached directly or through a gradient that only links to it.
  // The first shape's mesh gets a new colour and a moved corner, the second only another
  // moved corner: neither may come back with the other's change, nor with its rows twice.
  struct Case {
    const char* first;
    const char* second;
  };
  for (Case use : {Case{"g", "g"}, Case{"h", "h"}, Case{"g", "h"}, Case{"h", "g"}}) {
    SCOPED_TRACE(std::string(use.first) + " and " + use.second);
    const std::string text =
        R"~(<svg xmlns="http://www.w3.org/2000/svg" width="100pt" height="100pt" viewBox="0 0 100 100"><defs><meshgradient id="g" x="0" y="0"><meshrow><meshpatch><stop path="l 10,0" stop-color="#ff0000"/><stop path="l 0,10" stop-color="#00ff00"/><stop path="l -10,0" stop-color="#0000ff"/><stop path="l 0,-10" stop-color="#ffff00"/></meshpatch></meshrow></meshgradient><meshgradient id="h" href="#g"/></defs><rect id="a" fill="url(#)~" +
        std::string(use.first) + R"~()"/><rect id="b" fill="url(#)~" + use.second +
        R"~()" transform="translate(50,0)"/></svg>)~";
    SvgDocument svg = ReadSvg(text, "shared.svg");
    ASSERT_EQ(svg.doc.art.size(), 2u);
    simhost::Mesh& first = svg.doc.art[0].mesh;
    first.At(0, 0).color.c[0].value = 0;
    first.At(0, 0).color.c[2].value = 1;
    first.At(1, 1).anchor.h += 3;
    svg.doc.art[1].mesh.At(0, 1).anchor.v -= 2;
    ExpectSameMeshes(ReadSvg(WriteSvg(svg.doc, svg.source.get()), "out.svg").doc, svg.doc);
  }
}

TEST(SvgMesh, EntitiesCommentsAndForeignMarkupSurviveAWriteBack) {
  const std::string text =
      "<?xml version=\"1.0\"?>\n<!DOCTYPE svg [<!ENTITY co \"Quib &amp; Co\">]>\n" +
      WithMesh("xmlns:x=\"urn:x\" width=\"100pt\" height=\"100pt\"",
               "<!-- a note --><x:thing x:a=\"1\">&co; &lt;3</x:thing>"
               "<text id=\"t\" style=\"font-family:&quot;DejaVu Sans&quot;;fill:#000\">&co;</text>"
               "<rect id=\"r\" width=\"10\" height=\"10\" fill=\"url(#m)\"/>");
  SvgDocument svg = ReadSvg(text, "in.svg");
  svg.doc.art[0].opacity = 0.5f;
  std::string written = WriteSvg(svg.doc, svg.source.get());
  for (const char* kept : {"<!DOCTYPE svg [<!ENTITY co \"Quib &amp; Co\">]>", "<!-- a note -->",
                           "<x:thing x:a=\"1\">&co; &lt;3</x:thing>",
                           "style=\"font-family:&quot;DejaVu Sans&quot;;fill:#000\">&co;</text>"})
    EXPECT_NE(written.find(kept), std::string::npos) << kept << "\n" << written;
  EXPECT_NE(written.find("style=\"opacity:0.5\""), std::string::npos) << written;
}

// The file's XML as a text that does not depend on how its tags are laid out: each node
// a line, an element's attributes sorted by name, whitespace-only text left out.
std::string TreeOf(const std::string& text) {
  pugi::xml_document xml;
  EXPECT_TRUE(xml.load_buffer(text.data(), text.size(), pugi::parse_full & ~pugi::parse_escapes));
  std::string out;
  std::vector<std::pair<pugi::xml_node, int>> pending{{xml, 0}};
  while (!pending.empty()) {
    auto [node, depth] = pending.back();
    pending.pop_back();
    out += std::string(size_t(depth), ' ') + std::to_string(int(node.type())) + " " + node.name() +
           " [" + node.value() + "]";
    std::map<std::string, std::string> attributes;
    for (pugi::xml_attribute attr : node.attributes()) attributes[attr.name()] = attr.value();
    for (const auto& [name, value] : attributes) out += " " + name + "=" + value;
    out += "\n";
    for (pugi::xml_node child = node.last_child(); child; child = child.previous_sibling())
      pending.emplace_back(child, depth + 1);
  }
  return out;
}

// Every mesh moved, its first corner recoloured, the first object's opacity and the
// second one's (or the only one's) blending mode changed.
void EditEverything(simhost::Document* doc) {
  for (simhost::ArtObject& art : doc->art) {
    for (simhost::MeshVertex& vertex : art.mesh.vertices) {
      vertex.anchor.h += 1.5f;
      vertex.anchor.v -= 0.5f;
      for (HostRealPoint& tangent : vertex.tangent) tangent.h += 1.5f, tangent.v -= 0.5f;
    }
    art.mesh.vertices[0].color.c[0].value = 0.25f;
  }
  doc->art.front().opacity = 0.5f;
  doc->art[std::min<size_t>(1, doc->art.size() - 1)].blendMode = 1;
}

// Tags laid out over several lines with CR LF ends, single quotes, tabs and line breaks
// inside values, a stop whose side is left to its end point, colours in the style, as an
// attribute and nowhere, one shape filled and stroked with two meshes, and a cover
// rectangle that has no place yet.
const std::string kAwkwardFile =
    "<?xml version=\"1.0\"?>\r\n<svg xmlns=\"http://www.w3.org/2000/svg\" "
    "xmlns:quibmesh=\"https://quibmesh.example/ns\" width=\"100pt\" height=\"100pt\" "
    "viewBox=\"0 0 100 100\">\r\n<defs>\r\n"
    "<meshgradient id='m' x='0' y=\"0\"\r\n   gradientUnits=\"userSpaceOnUse\"><meshrow>"
    "<meshpatch>\r\n"
    "  <stop\r\n     style=\"stop-color:#ff0000;stop-opacity:1\"\r\n     path=\"l 10,0\" />\r\n"
    "  <stop path=' l 0,10 ' stop-color=\"#00ff00\"/>\r\n"
    "  <stop style=\"stop-opacity:0.5\" path=\"l\t-10,\r\n0\"/>\r\n"
    "  <stop stop-color=\"#ffff00\"></stop>\r\n"
    "</meshpatch></meshrow></meshgradient>\r\n"
    "<meshgradient id=\"n\"><meshrow><meshpatch><stop path=\"l 5,0\"/><stop path=\"l 0,5\"/>"
    "<stop path=\"l -5,0\"/><stop path=\"l 0,-5\"/></meshpatch></meshrow></meshgradient>\r\n"
    "<meshgradient id=\"o\"><meshrow><meshpatch><stop path=\"l 5,0\"/><stop path=\"l 0,5\"/>"
    "<stop path=\"l -5,0\"/><stop path=\"l 0,-5\"/></meshpatch></meshrow></meshgradient>\r\n"
    "</defs>\r\n<!-- keep me -->\r\n"
    "<rect\r\n   id=\"r\" width=\"10\" height=\"10\"\r\n"
    "   style=\"fill:url(#m);stroke:url(#n);stroke-width:2\" />\r\n"
    "<rect id=\"c\" quibmesh:cover=\"mesh\" style=\"fill:url(#o)\" transform=\"translate(50,0)\"/>"
    "\r\n</svg>\r\n";

TEST(SvgMesh, AFileInUtf16IsWrittenBackThroughItsTree) {
  // The parser turns such a file into UTF-8 before reading it, so its places in the text
  // are not known; the write goes through the tree, in UTF-8.
  std::string utf16 = "\xFF\xFE";
  for (char c : kAwkwardFile) utf16 += std::string{c, '\0'};
  SvgDocument svg = ReadSvg(utf16, "utf16.svg");
  EXPECT_TRUE(svg.source->meshes.empty());
  EditEverything(&svg.doc);
  SvgDocument back = ReadSvg(WriteSvg(svg.doc, svg.source.get()), "back.svg");
  ASSERT_EQ(back.doc.art.size(), svg.doc.art.size());
  for (size_t k = 0; k < svg.doc.art.size(); ++k)
    ExpectNear(back.doc.art[k].mesh.At(1, 1).anchor, svg.doc.art[k].mesh.At(1, 1).anchor);
}

TEST(SvgMesh, WritingIntoTheTextGivesWhatTheTreeGivesAndKeepsEveryOtherByte) {
  std::vector<std::pair<std::string, std::string>> files{
      {"awkward.svg", kAwkwardFile}, {"bom.svg", "\xEF\xBB\xBF" + kAwkwardFile}};
  for (const auto& entry : std::filesystem::directory_iterator(QUIB_TEST_DATA))
    if (entry.path().extension() == ".svg")
      files.emplace_back(entry.path().filename().string(), clitest::ReadBytes(entry.path()));
  for (const auto& [name, text] : files) {
    SCOPED_TRACE(name);
    SvgDocument svg = ReadSvg(text, name);
    ASSERT_FALSE(svg.source->meshes.empty());
    EditEverything(&svg.doc);
    std::string written = WriteSvg(svg.doc, svg.source.get());
    // The same document written through the file's tree, as a file whose places in the
    // text are not known is written.
    SvgSource unplaced = *svg.source;
    unplaced.meshes.clear();
    EXPECT_EQ(TreeOf(written), TreeOf(WriteSvg(svg.doc, &unplaced)));
    SvgDocument back = ReadSvg(written, name);
    ASSERT_EQ(back.doc.art.size(), svg.doc.art.size());
    for (size_t k = 0; k < svg.doc.art.size(); ++k) {
      const simhost::Mesh &want = svg.doc.art[k].mesh, &got = back.doc.art[k].mesh;
      ASSERT_EQ(got.vertices.size(), want.vertices.size());
      for (size_t n = 0; n < want.vertices.size(); ++n)
        ExpectNear(got.vertices[n].anchor, want.vertices[n].anchor, 2e-3);
      EXPECT_NEAR(got.vertices[0].color.c[0].value, 0.25, 0.5 / 255);
    }
  }
  // In the text, only the values that changed were replaced and the attributes that were
  // missing put in after the element's name.
  SvgDocument svg = ReadSvg(kAwkwardFile, "awkward.svg");
  EditEverything(&svg.doc);
  std::string written = WriteSvg(svg.doc, svg.source.get());
  for (const char* kept :
       {"<?xml version=\"1.0\"?>\r\n<svg xmlns=", "<meshgradient id='m' x='1.5' y=\"0.5\"\r\n",
        "<stop\r\n     style=\"stop-color:#400000;stop-opacity:1\"\r\n     path=\"c ",
        "<stop path='c ", "<stop path=\"c ", "<stop style=\"stop-opacity:0.5\" path=\"c ",
        "</meshpatch></meshrow></meshgradient>\r\n", "</defs>\r\n<!-- keep me -->\r\n<rect\r\n",
        "   style=\"fill:url(#m);stroke:url(#n);stroke-width:2;opacity:0.5;mix-blend-mode:"
        "multiply\" />\r\n",
        "<rect x=\"0\" y=\"-1\" width=\"8\" height=\"8\" id=\"c\"", "\r\n</svg>\r\n"})
    EXPECT_NE(written.find(kept), std::string::npos) << kept << "\n" << written;
  // The stop that gave its colour as an attribute keeps it there; the one with none gets it
  // in a style of its own.
  EXPECT_NE(written.find("stop-color=\"#00ff00\""), std::string::npos) << written;
}

}  // namespace
}  // namespace quibtool
