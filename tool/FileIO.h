// Reading inputs and writing outputs safely. Inputs are read with a bound on their size
// and never written. Outputs are staged: each goes to a temporary file in its own folder,
// and only when every output of the command is staged are they all renamed into place,
// so a command writes all of its outputs or none. A temporary file is named
// ".NAME.quibmesh-PID-XXXXXX"; SIGINT and SIGTERM remove the command's own, and staging
// an output removes those that a killed command left beside it.
#pragma once

#include <cstddef>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace quibtool {

// The most bytes the tool reads from one input.
constexpr size_t kMaxInputBytes = size_t(64) << 20;
// The name that stands for standard input (as an input) or standard output (as -o).
constexpr const char* kStdStream = "-";

// The whole file, or standard input for "-"; throws ToolError (input file) naming the file
// and the reason, also for files larger than kMaxInputBytes. A FIFO with no writer reads
// as empty instead of waiting.
std::string ReadFileText(const std::string& path);

// Removes the command's staged temporary files on SIGINT and SIGTERM, then ends the
// process as the signal would; SIGPIPE becomes an ordinary write error.
void InstallSignalCleanup();

// Writes one output's bytes to the stream it is given.
using OutputWriter = std::function<void(std::ostream&)>;

class OutputSet {
 public:
  OutputSet() = default;
  OutputSet(const OutputSet&) = delete;
  OutputSet& operator=(const OutputSet&) = delete;
  // Removes every staged file that was not committed.
  ~OutputSet();

  // Remembers a file that must never be written.
  void ProtectInput(const std::string& path);
  // Throws ToolError (output) when the path names a protected input, a folder, or lies in
  // a folder that does not exist, so a run can refuse before it starts.
  void CheckOutput(const std::string& path) const;
  // Writes the output straight into a temporary file beside the target, so that a big
  // document is never held whole in memory. A ToolError from the writer leaves nothing.
  void Stage(const std::string& path, const OutputWriter& write);
  void Stage(const std::string& path, const std::string& bytes);
  // The output for standard output, kept until Commit writes it after the files (it cannot
  // be taken back).
  void StageStdout(const OutputWriter& write);
  void StageStdout(const std::string& bytes);
  // Renames every staged file into place and writes standard output. When one step fails,
  // the files renamed before it are taken back (a replaced file gets its old content) and
  // ToolError names the output.
  void Commit();

 private:
  struct Staged {
    std::string target;
    std::string temp;
  };
  void Discard();
  std::vector<std::string> inputs_;
  std::vector<Staged> staged_;
  bool toStdout_ = false;
  std::string stdoutBytes_;
};

// The lower-case extension without its dot ("json"), or "".
std::string Extension(const std::string& path);

}  // namespace quibtool
