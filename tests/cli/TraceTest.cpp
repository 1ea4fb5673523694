// quibmesh run --trace: the host's trace of the module's suite calls, written only when
// asked for, as every other output.
#include <gtest/gtest.h>

#include <sstream>

#include "CommandSupport.h"

namespace clitest {
namespace {

class Trace : public ToolTest {};

size_t Lines(const std::string& text, const std::string& line) {
  std::istringstream in(text);
  size_t count = 0;
  for (std::string read; std::getline(in, read);) count += read == line;
  return count;
}

TEST_F(Trace, ListsEveryCallOfTheRunInOrder) {
  CommandResult r = Run({"run", "--seed", "3", "-o", "out.json", "--trace", "calls.txt"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::string trace = Read("calls.txt");
  // The input's line, then "Startup": the module's first call compares the message's
  // selector, then it acquires its suites.
  EXPECT_EQ(trace.rfind("# sample\nSP Basic Suite/IsEqual\n", 0), 0u) << trace.substr(0, 200);
  EXPECT_GT(Lines(trace, "SP Blocks Suite/AcquireSuite"), 0u);
  // The sample is one selected mesh of 12 x 9 patches: one Go visits each vertex once.
  EXPECT_EQ(Lines(trace, "AI Mesh Suite/GetVertex"), 13u * 10u);
  EXPECT_EQ(Lines(trace, "AI Mesh Vertex Suite/Release"), 13u * 10u);
  CommandResult again = Run({"run", "--seed", "3", "-o", "again.json", "--trace", "again.txt"});
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_TRUE(Read("again.txt") == trace);
}

TEST_F(Trace, IsAFileNotStandardOutput) {
  CommandResult r = Run({"run", "--trace", "-"});
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.err.find("only -o writes to standard output"), std::string::npos) << r.err;
  EXPECT_TRUE(Files().empty());
}

}  // namespace
}  // namespace clitest
