// The command line as users type it: options take one value each, inputs are never
// written, outputs appear all together or not at all, and documents flow through pipes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "CommandSupport.h"
#include "DocumentJson.h"
#include "PictureSupport.h"
#include "Sample.h"
#include "SvgMesh.h"

namespace clitest {
namespace {

// Every test starts with the same input files, which the tests later check were never rewritten.
class Pipeline : public ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    Write("drawing.svg", ReadBytes(DataFile("inkscape-mesh.svg")));
    Write("rec.json", R"({"jitterX": 5})");
    Write("script.json", R"([{"action": "press", "item": "Shuffle"}])");
    std::string draws;
    // This gives 400 identical draws, well above the 50 draws a run of drawing.svg reports using.
    for (int n = 0; n < 400; ++n) draws += "0.25\n";
    Write("draws.txt", draws);
  }
};

// A case lists the arguments and the files the run must create, and nothing else.
struct OrderCase {
  std::vector<std::string> args;
  std::vector<std::string> written;
};

TEST_F(Pipeline, OptionsNeverSwallowTheInputWhateverTheOrder) {
  const std::vector<std::string> inputs = {"drawing.svg", "rec.json", "script.json", "draws.txt"};
  // In every case, an option that takes a value comes before or around the drawing. If an option
  // took the drawing as its value, the summary would not name drawing.svg.
  const OrderCase cases[] = {
      {{"run", "-o", "out.svg", "drawing.svg"}, {"out.svg"}},
      {{"run", "--set", "jitterX=20", "drawing.svg", "-o", "a.svg"}, {"a.svg"}},
      {{"run", "drawing.svg", "-o", "a.png", "-o", "b.svg"}, {"a.png", "b.svg"}},
      {{"run", "--before", "b.png", "drawing.svg", "-o", "c.json"}, {"b.png", "c.json"}},
      {{"run", "--record", "rec.json", "drawing.svg", "-o", "d.svg"}, {"d.svg"}},
      {{"run", "--draws", "draws.txt", "drawing.svg", "-o", "e.svg"}, {"e.svg"}},
      {{"run", "--dialog", "script.json", "drawing.svg", "-o", "f.svg"}, {"f.svg"}},
      {{"run", "--seed", "3", "drawing.svg", "--save-record", "r.bin"}, {"r.bin"}},
      {{"run", "--select", "rect1", "drawing.svg", "-o", "g.svg"}, {"g.svg"}},
      {{"run", "--preset", "Seawaves", "drawing.svg", "--dpi", "36", "-o", "h.png"}, {"h.png"}},
  };
  std::vector<std::string> originals;
  for (const std::string& input : inputs) originals.push_back(Read(input));
  for (const OrderCase& c : cases) {
    // Every case has at least four arguments, so these three indexes are always valid.
    SCOPED_TRACE(c.args[1] + " " + c.args[2] + " " + c.args[3]);
    std::vector<std::string> before = Files();
    CommandResult r = Run(c.args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.rfind("drawing.svg: ", 0), 0u) << r.out;  // the drawing was the input
    std::vector<std::string> after = Files(), expected = before;
    // After the run, the listing must be the old listing plus exactly the written files, with
    // nothing extra and nothing missing.
    expected.insert(expected.end(), c.written.begin(), c.written.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(after, expected);
    // The outputs are removed so the next case's listing starts from the same files.
    for (const std::string& name : c.written) Shell({"rm", name});
    for (size_t n = 0; n < inputs.size(); ++n) EXPECT_TRUE(Read(inputs[n]) == originals[n]);
  }
}

TEST_F(Pipeline, SeveralOutputsAreWrittenAllOrNone) {
  Write("old.json", "old");
  // The last output cannot be made: one mesh point lies too far off the page to draw.
  simhost::Document doc = quibtool::SampleDocument();
  // The first mesh's vertex 5 is moved to x = 100000, so drawing c.png fails after a.svg and
  // old.json could already be made.
  doc.art[0].mesh.vertices[5].anchor = {1e5, 20};
  Write("far.json", quibtool::WriteDocumentJson(doc));
  std::vector<std::string> before = Files();
  CommandResult r = Run({"run", "far.json", "-o", "a.svg", "-o", "old.json", "-o", "c.png"});
  EXPECT_EQ(r.status, 6);
  EXPECT_NE(r.err.find("cannot make c.png: art[0] has a point at (100000, 20) points"),
            std::string::npos)
      << r.err;
  // No new file appears and old.json keeps its text, so the outputs that succeeded were never
  // moved into place.
  EXPECT_EQ(Files(), before);
  EXPECT_EQ(Read("old.json"), "old");

  CommandResult nothing = Run({"run", "drawing.svg"});
  EXPECT_EQ(nothing.status, 1);
  EXPECT_NE(nothing.err.find("nothing to write"), std::string::npos) << nothing.err;
  CommandResult dry = Run({"run", "drawing.svg", "--dry-run", "--seed", "4"});
  EXPECT_EQ(dry.status, 0) << dry.err;
  EXPECT_EQ(dry.out, "drawing.svg: 1 of 1 selected mesh changed, 50 random draws, seed 4\n");
  // "./o.json" and "o.json" are recognised as the same output, so the run stops with status 1
  // before writing either.
  CommandResult same = Run({"run", "-o", "o.json", "--save-record", "./o.json"});
  EXPECT_EQ(same.status, 1);
  EXPECT_NE(same.err.find("two outputs would be written to ./o.json"), std::string::npos);
  EXPECT_FALSE(Exists("o.json"));
}

TEST_F(Pipeline, StandardInputAndOutputCarryDocuments) {
  ASSERT_EQ(Run({"run", "drawing.svg", "--seed", "3", "-o", "file.svg", "-o", "file.json"}).status,
            0);
  CommandResult svg =
      Shell({"sh", "-c", std::string(QUIB_TOOL_PATH) + " run - -o - --seed 3 < drawing.svg"});
  ASSERT_EQ(svg.status, 0) << svg.err;
  EXPECT_TRUE(svg.out == Read("file.svg"));  // the document alone on standard output
  EXPECT_EQ(svg.err, "stdin: 1 of 1 selected mesh changed, 50 random draws, seed 3\n");

  // SVG in, JSON out, through a second run that changes nothing.
  CommandResult json =
      Shell({"sh", "-c",
             std::string(QUIB_TOOL_PATH) + " run - -o - --format json --seed 3 < drawing.svg | " +
                 QUIB_TOOL_PATH + " run - -o - -q --set channel1=0"});
  ASSERT_EQ(json.status, 0) << json.err;
  EXPECT_TRUE(json.out == Read("file.json"));
  EXPECT_EQ(json.err, "stdin: 1 of 1 selected mesh changed, 50 random draws, seed 3\n");

  CommandResult png =
      Shell({"sh", "-c", std::string(QUIB_TOOL_PATH) + " run -o - --format png --dpi 36 --seed 1"});
  ASSERT_EQ(png.status, 0) << png.err;
  EXPECT_EQ(DecodePng(png.out).width, 240);

  // Standard input cannot serve both as the drawing and as the record, and the run fails with
  // status 1.
  CommandResult twice = Run({"run", "-", "--record", "-", "-o", "x.json"});
  EXPECT_EQ(twice.status, 1);
  EXPECT_NE(twice.err.find("standard input (-) can be read only once"), std::string::npos);
}

TEST_F(Pipeline, SelectFiltersOnlyTheNamedMeshes) {
  simhost::Document doc = quibtool::SampleDocument();
  // One art object is copied three times under the ids left, middle and right.
  simhost::ArtObject mesh = doc.art[0];
  doc.art.clear();
  for (const char* id : {"left", "middle", "right"}) {
    mesh.id = id;
    doc.art.push_back(mesh);
  }
  Write("three.json", quibtool::WriteDocumentJson(doc));
  ASSERT_EQ(Run({"run", "three.json", "--set", "channel1=0", "-o", "three.svg"}).status, 0);
  // In the SVG: "middle" by its shape's id, the third by its mesh gradient's id.
  CommandResult r = Run({"run", "three.svg", "--select", "middle", "--select", "mesh3", "--set",
                         "jitterX=30", "--seed", "2", "-o", "out.json"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("2 of 2 selected meshes changed"), std::string::npos) << r.out;
  simhost::Document in = quibtool::ReadSvg(Read("three.svg"), "three.svg").doc;
  simhost::Document out = quibtool::ReadDocumentJson(Read("out.json"), "out.json");
  ASSERT_EQ(out.art.size(), 3u);
  auto same = [&](size_t n) {
    // Vertices are compared byte for byte. The first object must be untouched and the other two
    // changed.
    return std::memcmp(in.art[n].mesh.vertices.data(), out.art[n].mesh.vertices.data(),
                       in.art[n].mesh.vertices.size() * sizeof(simhost::MeshVertex)) == 0;
  };
  EXPECT_TRUE(same(0));
  EXPECT_FALSE(same(1));
  EXPECT_FALSE(same(2));
  EXPECT_FALSE(out.art[0].selected);

  CommandResult json = Run({"run", "three.json", "--select", "left", "--dry-run"});
  EXPECT_NE(json.out.find("1 of 1 selected mesh changed"), std::string::npos) << json.out;
  // An id matching no mesh fails with status 4, and no output is written.
  CommandResult missing = Run({"run", "three.svg", "--select", "centre", "-o", "x.svg"});
  EXPECT_EQ(missing.status, 4);
  EXPECT_NE(missing.err.find("three.svg: --select centre: no mesh"), std::string::npos)
      << missing.err;
  EXPECT_FALSE(Exists("x.svg"));
}

TEST_F(Pipeline, AKilledBatchLeavesNoFileBehind) {
  // The second input is standard input, kept open and empty: the batch waits there with
  // the first input's outputs staged, and is killed.
  Shell({"mkdir", "out"});
  // sleep keeps standard input open for 30 seconds without data, so the batch blocks on its second
  // input. By then, the first input's outputs are already staged in "out". $! stores the
  // background subshell's pid for the pkill and pgrep calls.
  std::string line = "(sleep 30 | " + std::string(QUIB_TOOL_PATH) +
                     " run drawing.svg - --outdir out -o .svg -o .png) & echo $! > pid";
  Shell({"sh", "-c", line});
  bool staged = false;
  // The loop polls every 50 ms, up to 10 seconds, for the hidden staging file of the PNG.
  for (int n = 0; n < 200 && !staged; ++n) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    staged = Shell({"sh", "-c", "ls -a out | grep -q '^.drawing.png.quibmesh-'"}).status == 0;
  }
  EXPECT_TRUE(staged);
  // TERM is sent only to quibmesh processes that are children of the background subshell, so
  // nothing else is hit.
  Shell({"sh", "-c", "pkill -TERM -P $(cat pid) -x quibmesh"});
  // The loop waits up to 5 seconds for the process to exit before the folder is checked.
  for (int n = 0; n < 100; ++n) {
    if (Shell({"sh", "-c", "pgrep -P $(cat pid) -x quibmesh"}).status != 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  CommandResult left = Shell({"ls", "-A", "out"});
  // The killed run must remove its staged files, leaving "out" empty.
  EXPECT_EQ(left.out, "");
  // The remaining sleep is killed so it does not outlive the test.
  Shell({"sh", "-c", "pkill -P $(cat pid) sleep"});
}

}  // namespace
}  // namespace clitest
