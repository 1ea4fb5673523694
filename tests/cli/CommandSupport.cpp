/*
 * Gives each command-line test a fresh folder of its own and runs the quibmesh tool in it as a
 * user would, through the shell, with its own home folder. SetUp makes the folder, which is named
 * from the process id and the test's name, and TearDown deletes it only when the test passed.
 * Shell builds one quoted command line, sends standard output and error into two files, reads them
 * back into a CommandResult and deletes them, so Files never sees them. A global test environment
 * fills the tool's record table from the module under test once, before any test runs.
 */
#include "CommandSupport.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "PictureSupport.h"
#include "RecordFields.h"
#include "TestSupport.h"

namespace clitest {
namespace fs = std::filesystem;

namespace {

// The tool's record table learns from the module under test before any test makes a
// host of its own (the simulated host allows one at a time).
class LearnRecord : public ::testing::Environment {
  // Runs once, before the first test, so the record table is filled before any test makes its own
  // host.
  void SetUp() override { quibtool::LearnRecordFrom(quibtest::ModulePath()); }
};
// The environment is registered during static initialization of this file. Google Test then owns
// it and runs its SetUp before any test.
const ::testing::Environment* const kLearnRecord =
    ::testing::AddGlobalTestEnvironment(new LearnRecord);
// Wraps the argument in single quotes for sh, and each single quote inside becomes '\'' (close the
// quote, add an escaped quote, reopen). Example: it's becomes 'it'\''s'.
std::string Quote(const std::string& arg) {
  std::string quoted = "'";
  for (char c : arg) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}
}  // namespace

std::string DataFile(const std::string& name) { return std::string(QUIB_TEST_DATA) + "/" + name; }

// Parameterized test names contain '/', which would make nested folders, so each '/' becomes '-'.
// A folder left from an earlier run under the same name is removed first.
void ToolTest::SetUp() {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "-" + info->name();
  std::replace(name.begin(), name.end(), '/', '-');
  dir_ = fs::temp_directory_path() / ("quibmesh-" + std::to_string(::getpid()) + "-" + name);
  fs::remove_all(dir_);
  fs::create_directories(dir_ / ".home");
}

// A failed test keeps its folder, so its inputs and outputs can be looked at afterwards.
void ToolTest::TearDown() {
  if (!HasFailure()) fs::remove_all(dir_);
}

// The command runs in the test folder with HOME set to .home, and every argument is quoted so that
// spaces or quotes in it reach the program as they are.
CommandResult ToolTest::Shell(const std::vector<std::string>& argv) const {
  std::string line = "cd " + Quote(dir_.string()) + " && HOME=" + Quote((dir_ / ".home").string());
  for (const std::string& arg : argv) line += " " + Quote(arg);
  line += " >" + Quote((dir_ / ".out").string()) + " 2>" + Quote((dir_ / ".err").string());
  int raw = std::system(line.c_str());
  CommandResult result;
  // std::system returns a wait status. A command that did not exit normally, such as one killed by
  // a signal, is given the status -1.
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  result.out = ReadBytes((dir_ / ".out").string());
  result.err = ReadBytes((dir_ / ".err").string());
  // The capture files are removed so that Files and later runs never see them.
  fs::remove(dir_ / ".out");
  fs::remove(dir_ / ".err");
  return result;
}

CommandResult ToolTest::Run(const std::vector<std::string>& args) const {
  std::vector<std::string> argv{QUIB_TOOL_PATH};
  argv.insert(argv.end(), args.begin(), args.end());
  return Shell(argv);
}

void ToolTest::Write(const std::string& name, const std::string& bytes) const {
  std::ofstream(dir_ / name, std::ios::binary) << bytes;
}

std::string ToolTest::Read(const std::string& name) const { return ReadBytes(Path(name)); }

// .home is left out and the names are sorted, so two listings can be compared directly to show
// whether anything was written.
std::vector<std::string> ToolTest::Files() const {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir_)) {
    std::string name = entry.path().filename().string();
    if (name != ".home") names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace clitest
