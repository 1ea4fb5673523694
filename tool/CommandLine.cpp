/*
 * Holds the plumbing shared by the quibmesh subcommands. ReadInput produces the built-in sample
 * for an empty path and otherwise reads a file or standard input as SVG or JSON. SelectById then
 * narrows that Input's selection. SettingOptions::Add registers the run options on a subcommand.
 * After parsing, SettingOptions::Read checks their values and loads the files they name,
 * registering each one with the OutputSet as an input before reading it.
 */
#include "CommandLine.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <random>

#include "DocumentFile.h"
#include "DocumentJson.h"
#include "RecordFields.h"
#include "Sample.h"
#include "ToolError.h"

namespace quibtool {
namespace fs = std::filesystem;

void AddVersion(CLI::App* app) {
  app->add_flag_callback(
      "--version",
      [] {
        std::cout << "quibmesh " QUIB_VERSION "\n";
        // CLI11 treats a thrown CLI::Success as a successful early exit, so parsing stops right
        // after the version is printed.
        throw CLI::Success();
      },
      "print the version and exit");
}

CLI::Option* OneValue(CLI::Option* option) {
  // Each use takes exactly one value and swallows no following positional argument. Every use is
  // kept, so vector options such as --set and --select gather one entry per use.
  return option->expected(1)->allow_extra_args(false)->take_all();
}

void Warn(const std::vector<std::string>& warnings) {
  for (const std::string& warning : warnings) std::cerr << "quibmesh: warning: " << warning << "\n";
}

// The random_device output modulo 999999 lies from 0 to 999998, and adding 1 moves that to 1 to
// 999999. For example, 999999 itself gives 0 + 1 = 1, so 0 never comes out.
uint64_t FreshSeed() { return std::random_device{}() % 999999 + 1; }

std::string InputLabel(const std::string& path) {
  if (path.empty()) return "sample";
  return path == kStdStream ? "stdin" : path;
}

Input ReadInput(const std::string& path) {
  Input input;
  input.path = path;
  if (path.empty()) {
    input.name = "sample";
    input.document.doc = SampleDocument();
    return input;
  }
  // Standard input has no file name and is called stdin. A path such as dir/mesh.svg gives the
  // stem mesh.
  input.name = path == kStdStream ? "stdin" : fs::path(path).stem().string();
  std::string text = ReadFileText(path);
  // The format is decided while the text is still here, before it is moved into ReadDocument,
  // which makes the same test on its own.
  input.svg = LooksLikeSvg(text, path);
  input.document = ReadDocument(std::move(text), InputLabel(path));
  return input;
}

// The meshes the user named with --select become the selection, and only they. "ID:fill"
// or "ID:stroke" names only the mesh of that paint (an SVG id holds no colon).
void SelectById(Input& input, const std::vector<std::string>& ids) {
  if (ids.empty()) return;
  std::vector<simhost::ArtObject>& art = input.document.doc.art;
  const std::vector<std::string>& paints = input.document.paints;
  // Everything is deselected first, so a mesh that was selected in the document but is not named
  // by any --select ends up unselected.
  for (simhost::ArtObject& object : art) object.selected = false;
  for (const std::string& given : ids) {
    std::string id = given, paint;
    // rfind takes the last colon, and only a trailing fill or stroke is split off. Any other
    // suffix stays part of the id, so "a:b" looks for the id a:b.
    size_t colon = given.rfind(':');
    if (colon != std::string::npos &&
        (given.substr(colon + 1) == "fill" || given.substr(colon + 1) == "stroke")) {
      id = given.substr(0, colon);
      paint = given.substr(colon + 1);
    }
    bool found = false;
    for (size_t n = 0; n < art.size(); ++n) {
      // gradientIds runs parallel to art and may be shorter. An object whose index is past its end
      // can match only by its own id.
      bool named = art[n].id == id ||
                   (n < input.document.gradientIds.size() && input.document.gradientIds[n] == id);
      // With a paint given, the object's entry in the parallel paints list must also match. For
      // example, "m1:stroke" passes over an object with id m1 whose paint is fill.
      if (!paint.empty()) named = named && n < paints.size() && paints[n] == paint;
      // Only mesh objects are selected. Every mesh that matches is selected, not just the first.
      if (named && art[n].type == kHostArtTypeMesh) art[n].selected = found = true;
    }
    // Each given id must select at least one mesh. The first id that selects none throws, and
    // selections from earlier ids have already been applied by then.
    if (!found)
      throw ToolError(kExitBadSettings, InputLabel(input.path) + ": --select " + given +
                                            ": no mesh, and no shape painted with one, has "
                                            "this id");
  }
}

void SettingOptions::Add(CLI::App* app) {
  OneValue(app->add_option("--record", record,
                           "start from a saved record (JSON, or the raw 196 bytes)"));
  OneValue(app->add_option("--preset", preset, "choose a preset in the dialog, by name or number"));
  OneValue(app->add_option("--set", sets,
                           "FIELD=VALUE: give a setting by its record name (repeatable)"));
  OneValue(app->add_option("--select", selects,
                           "filter only the mesh with this SVG or document id (repeatable)"));
  OneValue(app->add_option("--dialog", dialog, "play a JSON script of user actions in the dialog"));
  OneValue(
      app->add_option("--seed", seed, "seed of the host's random numbers (default: a new one)"));
  OneValue(app->add_option("--draws", draws, "scripted random draws, one number per line"));
  OneValue(app->add_option("--module", module,
                           "the module file (default: the one built with the tool)"));
}

RunSettings SettingOptions::Read(OutputSet& outputs) const {
  // This runs before any record, preset or field below is read. FindModule receives the raw
  // --module value, which is empty when the option was not used.
  LearnRecordFrom(FindModule(module));
  RunSettings settings;
  if (!record.empty()) {
    // Each file an option names is registered with the OutputSet before it is read.
    outputs.ProtectInput(record);
    settings.record = ReadRecord(ReadFileText(record), record);
  }
  if (!preset.empty()) {
    settings.preset = FindPreset(preset);
    if (!settings.preset)
      throw ToolError(kExitBadSettings, "unknown preset \"" + preset + "\" (see quibmesh presets)");
  }
  for (const std::string& set : sets) {
    // find takes the first '=', so the value may itself contain '=': a=b=c gives field a the value
    // b=c.
    size_t equals = set.find('=');
    if (equals == std::string::npos)
      throw ToolError(kExitBadSettings, "--set " + set + ": expected FIELD=VALUE");
    std::string name = set.substr(0, equals);
    const RecordField* field = FindField(name);
    if (!field)
      throw ToolError(kExitBadSettings, "unknown field \"" + name + "\" (see quibmesh fields)");
    // Sets are kept in the order they appeared on the command line, each paired with its field.
    settings.sets.push_back({field, ParseFieldValue(*field, set.substr(equals + 1))});
  }
  if (!dialog.empty()) {
    outputs.ProtectInput(dialog);
    settings.dialogActions = ReadDialogScript(ReadFileText(dialog), dialog);
  }
  // The dialog is used only when a preset or a dialog script was given.
  settings.useDialog = settings.preset.has_value() || !dialog.empty();
  if (!draws.empty()) {
    outputs.ProtectInput(draws);
    settings.draws = ReadDraws(ReadFileText(draws), draws);
  }
  return settings;
}

}  // namespace quibtool
