/*
 * Locates the Windows build's outputs under the compile-time build directory, lets the
 * QUIB_WINDOWS_MODULE environment variable override the module, and runs shell commands for the
 * checks, capturing their standard output and exit status.
 */
#include "WindowsSupport.h"

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace quibwin {

std::string WindowsBuildFile(const std::string& name) {
  return std::string(QUIB_WINDOWS_BUILD_DIR) + "/" + name;
}

std::string WindowsModulePath() {
  if (const char* path = std::getenv("QUIB_WINDOWS_MODULE")) return path;
  return WindowsBuildFile("QuibMesh.aip");
}

std::string WindowsBuildMissing() {
  if (std::getenv("QUIB_WINDOWS_MODULE") != nullptr) return "";
  const std::string module = WindowsModulePath();
  // This point is reached only when the variable is unset, and the file counts as present when it
  // opens for reading.
  if (std::ifstream(module).good()) return "";
  return module + " does not exist: this tree was built without the windows preset " +
         "(cmake --preset windows && cmake --build --preset windows)";
}

int RunCommand(const std::string& command, std::string& output) {
  output.clear();
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return -1;
  char buffer[4096];
  size_t got;
  while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
  int status = pclose(pipe);
  // A command that did not exit normally, such as one killed by a signal, reports -1, the same as
  // a popen that failed.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace quibwin
