// Every drawing of tests/data, each saved by Inkscape itself: it reads, comes back byte
// for byte when nothing changed, filters into a valid file Inkscape opens without a
// warning, and its pictures (before and after) show what Inkscape shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <pugixml.hpp>
#include <set>
#include <sstream>

#include "CommandSupport.h"
#include "PictureSupport.h"
#include "SvgMesh.h"

namespace clitest {
namespace {

// The .svg names in the data folder, sorted so that the test instances come in a fixed order.
std::vector<std::string> Drawings() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(QUIB_TEST_DATA))
    if (entry.path().extension() == ".svg") names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Each instance is given the file name of one drawing as its parameter.
class Corpus : public ToolTest, public ::testing::WithParamInterface<std::string> {
 protected:
  bool HaveInkscape() const { return Shell({"sh", "-c", "command -v inkscape"}).status == 0; }

  // Inkscape's own picture of an SVG at 96 dpi, with what it said on standard error
  // beyond the notice it always prints when run without a display.
  Picture InkscapePicture(const std::string& svg, std::string* complaints) const {
    CommandResult r =
        Shell({"inkscape", svg, "--export-type=png", "--export-filename=ink.png", "--export-dpi=96",
               "--export-background=white", "--export-background-opacity=1"});
    EXPECT_EQ(r.status, 0) << r.err;
    std::istringstream lines(r.err);
    // Empty lines and lines naming GtkRecentManager are dropped, and anything else counts as a
    // complaint.
    for (std::string line; std::getline(lines, line);)
      if (!line.empty() && line.find("GtkRecentManager") == std::string::npos)
        *complaints += line + "\n";
    return DecodePng(Read("ink.png"));
  }

  // Inkscape must say nothing and agree in size. These limits, a mean under 2.0 and under 1 % far
  // apart, are wider than in CommandTest. The measured values are recorded as test properties.
  void ExpectLooksLikeInkscape(const std::string& ours, const std::string& svg) {
    std::string complaints;
    Picture theirs = InkscapePicture(svg, &complaints);
    EXPECT_EQ(complaints, "") << svg;
    Picture mine = DecodePng(Read(ours));
    ASSERT_EQ(mine.width, theirs.width) << ours;
    ASSERT_EQ(mine.height, theirs.height) << ours;
    PictureDifference difference = Compare(mine, theirs);
    EXPECT_LT(difference.mean, 2.0) << ours;
    EXPECT_LT(difference.farShare, 0.01) << ours;
    RecordProperty(ours + "_mean_difference", std::to_string(difference.mean));
    RecordProperty(ours + "_far_share", std::to_string(difference.farShare));
  }
};

// The file is read and written in process, using the source the reader kept, and then run
// neutrally through the tool. Both ways must give the original bytes.
TEST_P(Corpus, ReadsAndComesBackByteForByte) {
  const std::string original = ReadBytes(DataFile(GetParam()));
  quibtool::SvgDocument svg = quibtool::ReadSvg(original, GetParam());
  EXPECT_FALSE(svg.doc.art.empty());
  EXPECT_TRUE(quibtool::WriteSvg(svg.doc, svg.source.get()) == original);
  Write("drawing.svg", original);
  CommandResult r = Run({"run", "drawing.svg", "--set", "channel1=0", "-o", "same.svg"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(Read("same.svg") == original);
}

// The XML checks run first: the output must parse, no id may be used twice, and the number of
// meshes must be unchanged. Only then is the test skipped when Inkscape is missing, so those
// checks run either way.
TEST_P(Corpus, FiltersIntoAValidFileWithUniqueIdsPicturedAsInkscapeShowsIt) {
  Write("drawing.svg", ReadBytes(DataFile(GetParam())));
  CommandResult r = Run({"run", "drawing.svg", "--seed", "3", "--preset", "Wave jitter", "--dpi",
                         "96", "--before", "before.png", "-o", "after.svg", "-o", "after.png"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string after = Read("after.svg");
  EXPECT_FALSE(after == Read("drawing.svg"));
  pugi::xml_document xml;
  ASSERT_TRUE(xml.load_string(after.c_str()));
  std::set<std::string> ids;
  // std::set::insert returns false in second when the id is already in the set, which is how a
  // duplicate is caught.
  for (pugi::xpath_node node : xml.select_nodes("//*[@id]"))
    EXPECT_TRUE(ids.insert(node.node().attribute("id").value()).second)
        << "id used twice: " << node.node().attribute("id").value();
  EXPECT_EQ(quibtool::ReadSvg(after, "after.svg").doc.art.size(),
            quibtool::ReadSvg(Read("drawing.svg"), "drawing.svg").doc.art.size());
  if (!HaveInkscape()) GTEST_SKIP() << "inkscape is not installed (scripts/setup.sh installs it)";
  ExpectLooksLikeInkscape("before.png", "drawing.svg");
  ExpectLooksLikeInkscape("after.png", "after.svg");
}

class StrokeMeshes : public ToolTest {};

// Rect "b" is filled and stroked with a mesh: its id names both, "b:fill" and "b:stroke"
// one each; text "t" has no mesh stroke.
TEST_F(StrokeMeshes, SelectNamesAShapesFillOrStroke) {
  Write("drawing.svg", ReadBytes(DataFile("clip-opacity-blend.svg")));
  quibtool::SvgDocument in = quibtool::ReadSvg(Read("drawing.svg"), "drawing.svg");
  // One paint per mesh object, in document order: a's fill, t's fill, b's fill and b's stroke.
  ASSERT_EQ(in.paints, (std::vector<std::string>{"fill", "fill", "fill", "stroke"}));
  const struct {
    std::vector<std::string> select;
    std::vector<bool> changed;  // a, t, b's fill, b's stroke
  } cases[] = {
      {{"b"}, {false, false, true, true}},
      {{"b:stroke"}, {false, false, false, true}},
      {{"b:fill", "t"}, {false, true, true, false}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args{"run", "drawing.svg", "--set", "jitterX=20", "--seed", "4"};
    for (const std::string& id : c.select) args.insert(args.end(), {"--select", id});
    args.insert(args.end(), {"-o", "out.svg"});
    CommandResult r = Run(args);
    ASSERT_EQ(r.status, 0) << r.err;
    quibtool::SvgDocument out = quibtool::ReadSvg(Read("out.svg"), "out.svg");
    ASSERT_EQ(out.doc.art.size(), 4u);
    for (size_t n = 0; n < 4; ++n) {
      const simhost::Mesh &a = in.doc.art[n].mesh, &b = out.doc.art[n].mesh;
      // A mesh counts as changed when any byte of its vertex array differs from the input's.
      bool same = std::memcmp(a.vertices.data(), b.vertices.data(),
                              a.vertices.size() * sizeof(simhost::MeshVertex)) == 0;
      EXPECT_EQ(!same, c.changed[n]) << c.select[0] << ": object " << n;
    }
  }
  // t has no mesh stroke, so selecting it is an error with status 4.
  CommandResult missing = Run({"run", "drawing.svg", "--select", "t:stroke", "-o", "x.svg"});
  EXPECT_EQ(missing.status, 4);
  EXPECT_NE(missing.err.find("--select t:stroke: no mesh"), std::string::npos) << missing.err;
}

INSTANTIATE_TEST_SUITE_P(Drawings, Corpus, ::testing::ValuesIn(Drawings()),
                         [](const ::testing::TestParamInfo<std::string>& drawing) {
                           // Drops the four characters of ".svg" and turns every character other
                           // than a letter or digit into '_', because test names may hold only
                           // those. Example: clip-opacity-blend.svg becomes clip_opacity_blend.
                           std::string name = drawing.param.substr(0, drawing.param.size() - 4);
                           for (char& ch : name)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

}  // namespace
}  // namespace clitest
