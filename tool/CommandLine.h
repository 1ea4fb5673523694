// What the commands of quibmesh share: how a command is added to the command line, the
// options that set up a filter run, and reading an input document. Each command lives in
// a file of its own and is added by one line of Main.cpp.
#pragma once

#include <CLI/CLI.hpp>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "FileIO.h"
#include "FilterRun.h"
#include "SvgMesh.h"

namespace quibtool {

// A subcommand and what it does once the command line is parsed.
struct Command {
  CLI::App* app = nullptr;
  std::function<int()> execute;
};

Command AddRunCommand(CLI::App& app);
Command AddDialogCommand(CLI::App& app);
Command AddPresetsCommand(CLI::App& app);
Command AddFieldsCommand(CLI::App& app);
Command AddInfoCommand(CLI::App& app);
Command AddInkscapeCommand(CLI::App& app);
Command AddStudioCommand(CLI::App& app);

// Every command answers --version.
void AddVersion(CLI::App* app);
// An option that takes exactly one value per use, so it never takes a positional argument
// that follows its value.
CLI::Option* OneValue(CLI::Option* option);

void Warn(const std::vector<std::string>& warnings);

// A seed nobody chose, new for every command: from 1 to 999999, so that it can be typed
// back where 0 means "a new one".
uint64_t FreshSeed();

// A document as read from a file, standard input or the built-in sample.
struct Input {
  std::string path;  // empty for the built-in sample, "-" for standard input
  std::string name;  // the file's stem, for batch outputs
  bool svg = false;  // read as SVG
  SvgDocument document;
};

// The name of an input in messages and summaries.
std::string InputLabel(const std::string& path);
// Reads a document: by the name's extension, else by its first character ("<" is SVG).
Input ReadInput(const std::string& path);
// --select: the meshes with these ids (a mesh's own id, the id of the shape it paints
// or of its mesh gradient) become the selection, and only they. Throws ToolError naming
// an id that names no mesh.
void SelectById(Input& input, const std::vector<std::string>& ids);

// Options shared by the commands that run the module.
struct SettingOptions {
  std::string record;
  std::string preset;
  std::vector<std::string> sets;
  std::vector<std::string> selects;
  std::string dialog;
  std::optional<uint64_t> seed;
  std::string draws;
  std::string module;

  void Add(CLI::App* app);
  // Reads the files the options name (protecting them from being written) and checks the
  // values; choosing a seed is left to the caller.
  RunSettings Read(OutputSet& outputs) const;
};

}  // namespace quibtool
