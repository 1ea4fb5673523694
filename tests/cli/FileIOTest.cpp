// Outputs never replace inputs and appear all together or not at all.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "FileIO.h"
#include "PictureSupport.h"
#include "ToolError.h"

namespace quibtool {
namespace {
namespace fs = std::filesystem;

// Each test gets a directory named after the process id, wiped before and after, so parallel test
// processes do not collide and leftovers of a crashed run are cleared.
class FileIO : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("quibmesh-fileio-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  void Put(const std::string& name, const std::string& bytes) const {
    std::ofstream(Path(name), std::ios::binary) << bytes;
  }
  // Sorted because directory_iterator yields entries in no set order.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  fs::path dir_;
};

// Each alias reaches the same file: directly, through "..", through "." and through a symbolic
// link; staging must refuse all four once the input is protected.
TEST_F(FileIO, RefusesToWriteOverAnInputByAnyName) {
  Put("in.json", "original");
  OutputSet outputs;
  outputs.ProtectInput(Path("in.json"));
  fs::create_directories(dir_ / "sub");
  fs::create_symlink(Path("in.json"), Path("link.json"));
  for (const std::string& alias :
       {Path("in.json"), Path("sub/../in.json"), Path("./in.json"), Path("link.json")}) {
    try {
      outputs.Stage(alias, "replaced");
      ADD_FAILURE() << "staged " << alias;
    } catch (const ToolError& error) {
      EXPECT_EQ(error.status(), kExitOutput);
      EXPECT_NE(std::string(error.what()).find("refusing to overwrite the input"),
                std::string::npos);
    }
  }
  EXPECT_EQ(clitest::ReadBytes(Path("in.json")), "original");
}

// Before Commit the new name must not exist and the old file must keep its bytes; afterwards
// exactly the two outputs remain, with no temporary file beside them.
TEST_F(FileIO, StagedOutputsAppearOnlyOnCommit) {
  Put("old.svg", "old");
  {
    OutputSet outputs;
    outputs.Stage(Path("out.svg"), "first");
    outputs.Stage(Path("old.svg"), "second, longer");
    EXPECT_FALSE(fs::exists(Path("out.svg")));
    EXPECT_EQ(clitest::ReadBytes(Path("old.svg")), "old");
    outputs.Commit();
  }
  EXPECT_EQ(clitest::ReadBytes(Path("out.svg")), "first");
  EXPECT_EQ(clitest::ReadBytes(Path("old.svg")), "second, longer");
  EXPECT_EQ(Names(), (std::vector<std::string>{"old.svg", "out.svg"}));
}

// The third stage throws because its folder is missing; the set then goes out of scope uncommitted
// and must remove the temporary files of the first two.
TEST_F(FileIO, AFailedLastOutputLeavesNoneOfTheOthers) {
  Put("kept.json", "kept");
  {
    OutputSet outputs;
    outputs.Stage(Path("a.json"), "a");
    outputs.Stage(Path("kept.json"), "new");
    EXPECT_THROW(outputs.Stage(Path("missing/c.json"), "c"), ToolError);
  }  // the command ends with the error: nothing is committed
  EXPECT_EQ(Names(), (std::vector<std::string>{"kept.json"}));
  EXPECT_EQ(clitest::ReadBytes(Path("kept.json")), "kept");
}

TEST_F(FileIO, AnOutputIsWrittenAsItIsMadeAndAFailureHalfwayLeavesNothing) {
  Put("kept.json", "kept");
  OutputSet outputs;
  // Larger than a stream buffer, so bytes reach the temporary file while the callback is still
  // writing.
  std::string big(300000, 'x');  // more than one block of the file's buffer
  outputs.Stage(Path("big.svg"), [&](std::ostream& out) {
    out << big;
    out << "end";
  });
  try {
    outputs.Stage(Path("kept.json"), [&](std::ostream& out) {
      out << big;
      throw ToolError(kExitOutput, "the document cannot be written");
    });
    ADD_FAILURE() << "a failed output was staged";
  } catch (const ToolError& error) {
    EXPECT_EQ(error.status(), kExitOutput);
  }
  // Only the first output's temporary file is left, and nothing has reached its name.
  std::vector<std::string> names = Names();
  ASSERT_EQ(names.size(), 2u);
  // The surviving temporary file is hidden by a leading dot and begins with the output's name.
  EXPECT_EQ(names[0].rfind(".big.svg.quibmesh-", 0), 0u) << names[0];
  EXPECT_EQ(names[1], "kept.json");
  outputs.Commit();
  EXPECT_EQ(clitest::ReadBytes(Path("big.svg")), big + "end");
  EXPECT_EQ(clitest::ReadBytes(Path("kept.json")), "kept");
}

// A folder at late.json makes the last rename fail; Commit must then remove new.json and put back
// the old kept.json before reporting the error.
TEST_F(FileIO, ARenameThatFailsTakesBackTheOnesBeforeIt) {
  Put("kept.json", "kept");
  OutputSet outputs;
  outputs.Stage(Path("new.json"), "new");
  outputs.Stage(Path("kept.json"), "replaced");
  outputs.Stage(Path("late.json"), "late");
  fs::create_directories(dir_ / "late.json" / "inside");  // a folder now stands there
  try {
    outputs.Commit();
    ADD_FAILURE() << "committed over a folder";
  } catch (const ToolError& error) {
    EXPECT_EQ(error.status(), kExitOutput);
    EXPECT_NE(std::string(error.what()).find("no output was written"), std::string::npos);
  }
  EXPECT_FALSE(fs::exists(Path("new.json")));
  EXPECT_EQ(clitest::ReadBytes(Path("kept.json")), "kept");
  fs::remove_all(dir_ / "late.json");
}

TEST_F(FileIO, StagingRemovesWhatAKilledCommandLeftBehind) {
  // A process id above the kernel's limit is never running.
  Put(".out.png.quibmesh-2147483646-abcdef", "left behind");
  Put(".other.png.quibmesh-2147483646-abcdef", "another output's");
  OutputSet outputs;
  // Staging out.png removes the leftover for that same output whose process is gone, but leaves
  // the one belonging to a different output name.
  outputs.Stage(Path("out.png"), "picture");
  outputs.Commit();
  EXPECT_EQ(Names(),
            (std::vector<std::string>{".other.png.quibmesh-2147483646-abcdef", "out.png"}));
}

// A missing file, a folder and the endless /dev/zero each fail with the input-file status and a
// message that starts with the path; /dev/zero is stopped by a size limit rather than read
// forever.
TEST_F(FileIO, NamesAMissingUnreadableOrHugeInput) {
  const std::string missing = Path("nope.json");
  for (const std::string& path : {missing, dir_.string(), std::string("/dev/zero")}) {
    try {
      ReadFileText(path);
      ADD_FAILURE() << "read " << path;
    } catch (const ToolError& error) {
      EXPECT_EQ(error.status(), kExitInputFile);
      EXPECT_EQ(std::string(error.what()).rfind("cannot read " + path + ": ", 0), 0u)
          << error.what();
    }
  }
}

TEST_F(FileIO, AFifoWithoutWriterReadsAsEmpty) {
  ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0600), 0);
  EXPECT_EQ(ReadFileText(Path("fifo")), "");
}

}  // namespace
}  // namespace quibtool
