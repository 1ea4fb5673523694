// quibmesh inkscape: install and uninstall the Inkscape extension, and apply, the command
// the extension's script runs with Inkscape's arguments.
#pragma once

#include <CLI/CLI.hpp>
#include <functional>
#include <string>

namespace quibtool {

struct InkscapeCommand {
  CLI::App* app = nullptr;
  std::function<int()> execute;
};

// findModule: the module file for a --module value ("" when none was given).
InkscapeCommand AddInkscapeCommand(CLI::App& app,
                                   std::function<std::string(const std::string&)> findModule);

}  // namespace quibtool
