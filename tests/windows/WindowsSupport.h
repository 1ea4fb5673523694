// Where the Windows build's files are, for the checks of the shipped module.
#pragma once

#include <string>

namespace quibwin {

// The cross-built module: QUIB_WINDOWS_MODULE env var if set, else the windows build's.
std::string WindowsModulePath();
// Why the checks of the Windows build cannot run: "" when its module is there, else a
// reason naming the missing file. A module named by QUIB_WINDOWS_MODULE is never missing
// for this purpose: a path given on purpose must exist, and the checks fail if not.
std::string WindowsBuildMissing();
// A program of the windows build (for example the scenario runner), by file name.
std::string WindowsBuildFile(const std::string& name);
// Runs a shell command; returns its exit status and fills `output` with its stdout.
int RunCommand(const std::string& command, std::string& output);

}  // namespace quibwin
