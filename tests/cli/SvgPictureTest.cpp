// Pictures of SVG drawings: each mesh painted through the shape it fills, where the shape
// stands on the page, with what librsvg draws around it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "PictureSupport.h"
#include "SvgMesh.h"
#include "SvgPicture.h"

namespace quibtool {
namespace {

// A 100 x 100 px page (75 x 75 points) holding `body`, after a red one-patch mesh "m"
// over (20, 30) to (80, 70).
std::string Page(const std::string& body) {
  return R"~(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100">
<defs><meshgradient id="m" gradientUnits="userSpaceOnUse" x="20" y="30"><meshrow><meshpatch>
<stop path="l 60,0" stop-color="#ff0000"/><stop path="l 0,40" stop-color="#ff0000"/>
<stop path="l -60,0" stop-color="#ff0000"/><stop path="l 0,-40" stop-color="#ff0000"/>
</meshpatch></meshrow></meshgradient></defs>)~" +
         body + "</svg>";
}

clitest::Picture Picture(const std::string& svg) {
  SvgDocument read = ReadSvg(svg, "picture.svg");
  return clitest::DecodePng(RenderPicture(read.doc, read.source.get(), {96.0 / 72}));
}

void ExpectPixel(const clitest::Picture& picture, int x, int y, std::array<int, 3> expected) {
  const std::array<int, 3>& actual = picture.At(x, y);
  for (size_t c = 0; c < 3; ++c)
    EXPECT_LE(std::abs(actual[c] - expected[c]), 2)
        << "pixel " << x << "," << y << ": " << actual[0] << " " << actual[1] << " " << actual[2];
}

const std::array<int, 3> kRed{255, 0, 0}, kWhite{255, 255, 255}, kBlack{0, 0, 0};

// The mesh shows only inside the shape, wherever on the page the two stand: inside the
// mesh's reach but outside the shape the page stays white.
TEST(SvgPicture, AMeshShowsThroughItsShapeWhereTheShapeStands) {
  const clitest::Picture picture =
      Picture(Page(R"~(<circle cx="60" cy="55" r="12" fill="url(#m)"/>)~"));
  ASSERT_EQ(picture.width, 100);
  ExpectPixel(picture, 60, 55, kRed);
  ExpectPixel(picture, 69, 55, kRed);
  ExpectPixel(picture, 60, 45, kRed);
  ExpectPixel(picture, 24, 34, kWhite);
  ExpectPixel(picture, 45, 55, kWhite);
  ExpectPixel(picture, 77, 67, kWhite);
  ExpectPixel(picture, 10, 10, kWhite);
}

// A shape beyond the mesh shows nothing of it, and a mesh that reaches over the page's
// edge is cut there.
TEST(SvgPicture, AMeshReachingOffThePageIsCutAtItsEdge) {
  const clitest::Picture picture = Picture(Page(
      R"~(<rect x="-20" y="-10" width="150" height="60" fill="url(#m)" transform="translate(-40,-40)"/>
<rect x="85" y="85" width="10" height="10" fill="url(#m)"/>)~"));
  ExpectPixel(picture, 0, 0, kRed);
  ExpectPixel(picture, 39, 9, kRed);
  ExpectPixel(picture, 41, 11, kWhite);
  ExpectPixel(picture, 90, 90, kWhite);
}

// librsvg takes physical units at 96 pixels an inch, as Inkscape and CSS do: a 1 inch
// square on a px page is 96 px wide.
TEST(SvgPicture, PhysicalUnitsAreNinetySixPixelsAnInch) {
  const clitest::Picture picture =
      Picture(Page(R"~(<rect width="1in" height="0.2in" fill="#000000"/>
<rect x="30" y="40" width="10" height="10" fill="url(#m)"/>)~"));
  ExpectPixel(picture, 94, 5, kBlack);
  ExpectPixel(picture, 98, 5, kWhite);
  ExpectPixel(picture, 35, 45, kRed);
}

// Text keeps the spaces between its runs in the picture: "ab cd" is wider than "abcd".
TEST(SvgPicture, TextKeepsItsSpaces) {
  auto rightmostInk = [](const std::string& between) {
    const clitest::Picture picture = Picture(Page(
        R"~(<text x="5" y="20" font-size="12"><tspan>ab</tspan>)~" + between +
        R"~(<tspan>cd</tspan></text><rect x="30" y="40" width="10" height="10" fill="url(#m)"/>)~"));
    int right = -1;
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < picture.width; ++x)
        if (picture.At(x, y)[0] < 128) right = std::max(right, x);
    return right;
  };
  const int together = rightmostInk(""), apart = rightmostInk("   ");
  ASSERT_GT(together, 5);
  EXPECT_GT(apart, together + 2);
}

}  // namespace
}  // namespace quibtool
