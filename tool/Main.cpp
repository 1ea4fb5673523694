// quibmesh: the mesh filter on real files. Each command drives the module through the
// simulated host as the drawing host would, and reads and writes JSON documents, SVG
// mesh gradients and PNG pictures. A command lives in a file of its own; it is added
// here by one line.
#include <filesystem>
#include <iostream>
#include <new>
#include <string>

#include "CommandLine.h"
#include "ToolError.h"

using namespace quibtool;

int main(int argc, char** argv) {
  InstallSignalCleanup();
  CLI::App app("quibmesh: the Quib Mesh filter on JSON and SVG mesh documents, with pictures");
  app.require_subcommand(1);
  AddVersion(&app);
  const Command commands[] = {
      AddRunCommand(app),  AddDialogCommand(app),   AddPresetsCommand(app), AddFieldsCommand(app),
      AddInfoCommand(app), AddInkscapeCommand(app), AddStudioCommand(app),
  };

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {  // also --help and --version
    if (error.get_exit_code() == 0) return app.exit(error);
    // A usage error is one line too, pointing at the help of the deepest command the line
    // reached. Before any command CLI11 only says one is required; name what was given.
    std::string command = "quibmesh";
    for (CLI::App* at = &app; !at->get_subcommands().empty();) {
      at = at->get_subcommands().front();
      command += " " + at->get_name();
    }
    std::string problem = error.what();
    if (command == "quibmesh" && argc > 1)
      problem = std::string(argv[1][0] == '-' ? "unknown option" : "unknown command") + " \"" +
                argv[1] + "\"";
    std::string help = command + " --help";
    std::cerr << "quibmesh: " << problem << " (see " << help << ")\n";
    return kExitUsage;
  }
  // No exception leaves the tool: each ends as one line and its status.
  try {
    for (const Command& command : commands)
      if (command.app->parsed()) return command.execute();
  } catch (const ToolError& error) {
    std::cerr << "quibmesh: " << error.what() << "\n";
    return error.status();
  } catch (const std::bad_alloc&) {
    std::cerr << "quibmesh: out of memory\n";
    return kExitInternal;
  } catch (const std::exception& error) {
    std::cerr << "quibmesh: unexpected error: " << error.what() << "\n";
    return kExitInternal;
  }
  return kExitUsage;
}
