// Hostile input: every case ends with one line naming the problem and its documented
// status, never a crash, a hang or a written file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>

#include "CommandSupport.h"
#include "DocumentJson.h"
#include "PictureSupport.h"
#include "Sample.h"

namespace clitest {
namespace {

class Hostile : public ToolTest {};

// One SVG mesh gradient of one row of `patches` straight-sided patches.
std::string RowOfPatches(int patches) {
  // The first patch gives all four edges; each later patch gives three, sharing its left edge with
  // the patch before. Each patch is 0.1 wide and 10 high, so 10001 of them still fit the view box.
  std::string svg =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 1000 100\"><defs>"
      "<meshgradient id=\"m\" gradientUnits=\"userSpaceOnUse\" x=\"0\" y=\"0\"><meshrow>";
  for (int n = 0; n < patches; ++n) {
    svg += "<meshpatch><stop path=\"l 0.1,0\"/><stop path=\"l 0,10\"/><stop path=\"l -0.1,0\"/>";
    if (n == 0) svg += "<stop path=\"l 0,-10\"/>";
    svg += "</meshpatch>";
  }
  return svg + "</meshrow></meshgradient></defs><rect id=\"r\" width=\"5\" height=\"5\" " +
         "fill=\"url(#m)\"/></svg>";
}

// status is the exit status expected, message a fragment its error line must contain.
struct HostileCase {
  const char* name;
  std::vector<std::string> args;
  int status;
  const char* message;
};

TEST_F(Hostile, EveryCaseEndsWithItsStatusAndOneLine) {
  simhost::Document far = quibtool::SampleDocument();
  // One anchor far off the page, so the picture size check rejects it rather than the JSON reader.
  far.art[0].mesh.vertices[3].anchor = {1e18f, 1e19f};
  Write("far.json", quibtool::WriteDocumentJson(far));
  simhost::Document wide = quibtool::SampleDocument();
  wide.width = 3e9f;
  Write("wide.json", quibtool::WriteDocumentJson(wide));
  Write("reason.json", "{\"page\": tru}");
  Write("overflow.json", "{\"page\": {\"width\": 1e400}}");
  // 100000 nested brackets; the reader must stop at its depth limit instead of recursing through
  // all of them.
  Write("deep.json", "{\"jitterX\": " + std::string(100000, '[') + std::string(100000, ']') + "}");
  Write("item.json", R"([{"action": "press", "item": 4294967297}])");
  Write("after.json", R"([{"action": "accept"}, {"action": "press", "item": "Tumble"}])");
  Write("move.json", R"([{"action": "move", "point": [2147483647, 0]}])");
  Write("row.svg", RowOfPatches(10001));
  ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0600), 0);
  // Longer than a file name component may be, so the system call fails with "File name too long"
  // for input and output alike.
  const std::string longName(300, 'a');
  const HostileCase cases[] = {
      {"anchor at 1e18", {"run", "far.json", "-o", "x.png"}, 6, "art[0] has a point at (1e+18"},
      {"page 3e9 wide", {"run", "wide.json", "-o", "x.png"}, 6, "the picture would be 3e+09 x"},
      {"JSON reason",
       {"run", "reason.json", "-o", "x.json"},
       3,
       "reason.json: line 1, column 13: malformed JSON: syntax error while parsing value"},
      {"1e400",
       {"run", "overflow.json", "-o", "x.json"},
       3,
       "overflow.json: line 1, column 24: malformed JSON: number overflow parsing '1e400'"},
      {"nested record",
       {"run", "--record", "deep.json", "-o", "x.json"},
       4,
       "deep.json: malformed JSON: nested deeper than 64 levels"},
      {"long input name", {"run", longName + ".json", "-o", "x.json"}, 2, "File name too long"},
      {"long output name", {"run", "-o", longName + ".json"}, 6, "File name too long"},
      {"/dev/zero", {"run", "/dev/zero", "-o", "x.json"}, 2, "larger than 64 MiB"},
      {"FIFO without writer",
       {"run", "fifo", "-o", "x.json"},
       3,
       "fifo: line 1, column 1: malformed JSON"},
      {"two outputs, one file",
       {"run", "-o", "o.json", "--save-record", "o.json"},
       1,
       "two outputs would be written to o.json"},
      {"item beyond 32 bits",
       {"run", "--dialog", "item.json", "-o", "x.json"},
       4,
       "item.json: action 1: \"item\" must be a whole number from 0 to 2147483647"},
      {"action after closing",
       {"run", "--dialog", "after.json", "-o", "x.json"},
       4,
       "the dialog closed with 1 action(s) left"},
      {"move to INT_MAX",
       {"run", "--dialog", "move.json", "-o", "x.json"},
       4,
       "\"point\" must be a whole number from -1000000 to 1000000"},
      {"row of 10001 patches",
       {"run", "row.svg", "-o", "x.json"},
       3,
       "a mesh has at most 10000 rows of at most 10000 patches"},
  };
  // Taken once and compared after every case: no case may leave any file, temporary or final.
  std::vector<std::string> before = Files();
  for (const HostileCase& c : cases) {
    SCOPED_TRACE(c.name);
    CommandResult r = Run(c.args);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    if (c.status != 1) {  // usage errors add the help hint
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
    EXPECT_EQ(Files(), before);
  }
}

// Dialog bounds at both ends of the 32-bit range and a move to the edge of the allowed point range
// must not overflow into a failed run.
TEST_F(Hostile, AKeptDialogPositionAtTheEndOfTheRangeIsHarmless) {
  Write("far.json", R"({"dialogLeft": 2147483647, "dialogTop": 2147483647,
                        "dialogRight": -2147483648, "dialogBottom": 5, "dialogBoundsValid": 1})");
  Write("move.json", R"([{"action": "move", "point": [1000000, -1000000]}])");
  CommandResult r =
      Run({"run", "--record", "far.json", "--dialog", "move.json", "--save-record", "r.json"});
  EXPECT_EQ(r.status, 0) << r.err;
  CommandResult picture = Run({"dialog", "--record", "far.json", "-o", "d.png"});
  EXPECT_NE(picture.status, 8) << picture.err;
  // An error gives exactly one line; success gives none.
  EXPECT_EQ(std::count(picture.err.begin(), picture.err.end(), '\n'), picture.status ? 1 : 0);
}

// 10000 patches is the largest row allowed; the JSON and SVG written from it must each read back
// in a dry run.
TEST_F(Hostile, WhatTheToolWritesAtItsLimitsItReadsBack) {
  Write("row.svg", RowOfPatches(10000));
  CommandResult r = Run(
      {"run", "row.svg", "--set", "jitterY=1", "--seed", "1", "-o", "row.json", "-o", "back.svg"});
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* written : {"row.json", "back.svg"}) {
    CommandResult again = Run({"run", written, "--set", "channel1=0", "--dry-run"});
    EXPECT_EQ(again.status, 0) << written << ": " << again.err;
  }
  // A point at the largest real goes out in its shortest text, which reads as a little
  // more than that real; it still reads back.
  std::string json = Read("row.json");
  size_t anchor = json.find("\"anchor\": [");
  ASSERT_NE(anchor, std::string::npos);
  anchor = json.find_first_of("-0123456789", anchor);
  // Replaces only the first anchor's x, up to the next comma, with the largest float's shortest
  // text.
  json.replace(anchor, json.find(',', anchor) - anchor, "3.4028235e+38");
  Write("far.json", json);
  CommandResult far = Run({"run", "far.json", "--seed", "1", "-o", "far.svg"});
  ASSERT_EQ(far.status, 0) << far.err;
  far = Run({"run", "far.svg", "--set", "channel1=0", "--dry-run"});
  EXPECT_EQ(far.status, 0) << far.err;
  // The largest finite 32-bit real a record holds is written and read back.
  std::string raw(196, '\0');
  const float largest = 3.4028235e38f;
  std::memcpy(&raw[20], &largest, 4);
  Write("largest.rec", raw);
  ASSERT_EQ(Run({"run", "--record", "largest.rec", "--save-record", "largest.json", "--seed", "1"})
                .status,
            0);
  EXPECT_NE(Read("largest.json").find("\"jitterX\": 3.4028235e+38"), std::string::npos);
  CommandResult back = Run({"run", "--record", "largest.json", "--save-record", "back.rec"});
  ASSERT_EQ(back.status, 0) << back.err;
  EXPECT_EQ(Read("back.rec").substr(20, 4), raw.substr(20, 4));
}

}  // namespace
}  // namespace clitest
