// quibmesh inkscape: install and uninstall the Inkscape extension, and apply, the command
// the extension's script runs with Inkscape's arguments.
#include <filesystem>
#include <iostream>
#include <memory>
#include <pugixml.hpp>
#include <set>

#include "CommandLine.h"
#include "InkscapeExtension.h"
#include "ToolError.h"
#include "simhost/SimHost.h"

namespace quibtool {
namespace {
namespace fs = std::filesystem;

// The executable's path is written into the installed script. If it cannot be found, install
// cannot go on.
std::string ThisTool() {
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec) throw ToolError(kExitOutput, "cannot tell where quibmesh itself is: " + ec.message());
  return self.string();
}

// The selected objects and everything inside them, so that a selected group stands for
// the meshes it holds.
std::set<std::string> WithContents(const std::string& svg, const std::vector<std::string>& ids) {
  // The given ids are always in the result. If the SVG does not parse, nothing else is added.
  std::set<std::string> all(ids.begin(), ids.end());
  pugi::xml_document doc;
  if (!doc.load_buffer(svg.data(), svg.size())) return all;
  for (const std::string& id : ids) {
    // The first element in document order whose id matches; every element inside it that has an id
    // joins the set.
    pugi::xml_node object =
        doc.find_node([&](pugi::xml_node node) { return id == node.attribute("id").value(); });
    for (const pugi::xpath_node& inside : object.select_nodes(".//*[@id]"))
      all.insert(inside.node().attribute("id").value());
  }
  return all;
}

// Only the meshes of the selected objects are filtered. An object that is not painted with
// a mesh is passed over as long as another selected object is.
size_t Select(simhost::Document& doc, const std::string& svg, const std::vector<std::string>& ids) {
  std::set<std::string> selected = WithContents(svg, ids);
  size_t meshes = 0;
  for (simhost::ArtObject& art : doc.art) {
    // Every art object's selection flag is overwritten. Only meshes whose id is in the set stay
    // selected, so any selection read from the drawing is replaced.
    art.selected = art.type == kHostArtTypeMesh && selected.count(art.id) > 0;
    meshes += art.selected;
  }
  if (meshes == 0) {
    std::string names;
    for (const std::string& id : ids) names += (names.empty() ? "" : ", ") + id;
    throw ToolError(kExitBadDocument, "no mesh selected: none of the selected objects (" + names +
                                          ") is painted with a mesh gradient");
  }
  return meshes;
}

// Holds the apply options as CLI11 fills them in; Execute runs once parsing is done.
struct Apply {
  std::string drawing = kStdStream;
  std::string module;
  std::vector<std::string> ids;
  std::vector<std::string> ignored;  // the notebook's page and the node tool's selection
  uint64_t seed = 1;
  std::string tumble = "false";
  InkscapeParameters parameters;
  std::map<std::string, std::string> given;

  int Execute(const std::string& modulePath) {
    // The module's record layout and dialog are read before the parameters are turned into run
    // settings.
    LearnRecordFrom(modulePath);
    ModuleDialog dialog = ReadModuleDialog(modulePath);
    // Options left empty are skipped and keep whatever parameters already holds.
    for (const auto& [name, value] : given)
      if (!value.empty()) parameters.values[name] = value;
    if (tumble != "true" && tumble != "false")
      throw ToolError(kExitBadSettings, "--tumble is true or false, not \"" + tumble + "\"");
    parameters.tumble = tumble == "true";
    RunSettings settings = InkscapeRunSettings(dialog, parameters);
    // A seed of 0 asks for a fresh seed, which is reported on standard error at the end so the
    // result can be repeated.
    bool drawnSeed = seed == 0;
    if (drawnSeed) seed = FreshSeed();
    settings.seed = seed;

    std::string text = ReadFileText(drawing);
    SvgDocument document = ReadSvg(text, drawing == kStdStream ? "the drawing" : drawing);
    size_t meshes = 0;
    // Without --id, the selection read from the SVG is used unchanged and only counted.
    if (ids.empty()) {
      for (const simhost::ArtObject& art : document.doc.art) meshes += art.selected;
    } else {
      meshes = Select(document.doc, text, ids);
    }
    RunOutcome outcome;
    {
      simhost::SimHost host;
      LoadModuleOrThrow(host, modulePath);
      outcome = RunFilter(host, document.doc, settings);
    }
    Warn(outcome.warnings);
    OutputSet output;
    // The filtered SVG is written only to standard output, by Commit.
    output.StageStdout(WriteSvg(outcome.doc, document.source.get()));
    output.Commit();
    if (ids.empty())
      std::cerr << "quibmesh: nothing was selected, so "
                << (meshes == 1
                        ? std::string("the drawing's only mesh was filtered")
                        : "all " + std::to_string(meshes) + " meshes of the drawing were filtered")
                << "\n";
    if (drawnSeed)
      std::cerr << "quibmesh: seed " << seed << " (enter it as Seed to repeat this result)\n";
    return kExitOk;
  }
};

}  // namespace

Command AddInkscapeCommand(CLI::App& app) {
  CLI::App* inkscape =
      app.add_subcommand("inkscape", "the filter in Inkscape: Extensions > Ovy <Paths> > Mesh");
  inkscape->require_subcommand(1);

  // The options write into storage owned by shared pointers, because the execute lambda copies the
  // pointers and runs after this function returns. Install and uninstall share one --dir value.
  auto folder = std::make_shared<std::string>();
  auto module = std::make_shared<std::string>();
  CLI::App* install =
      inkscape->add_subcommand("install", "write the extension into Inkscape's extensions folder");
  OneValue(install->add_option("--dir", *folder,
                               "the folder (default: the user's Inkscape extensions)"));
  OneValue(install->add_option("--module", *module, "the module the extension runs"));
  CLI::App* uninstall = inkscape->add_subcommand("uninstall", "remove the extension");
  OneValue(uninstall->add_option("--dir", *folder,
                                 "the folder (default: the user's Inkscape extensions)"));

  auto apply = std::make_shared<Apply>();
  CLI::App* applyApp = inkscape->add_subcommand(
      "apply",
      "what the extension runs: Inkscape's parameters, the drawing on standard input "
      "(or DRAWING), the result on standard output");
  applyApp->add_option("DRAWING", apply->drawing, "the SVG drawing; - for standard input");
  OneValue(applyApp->add_option("--module", apply->module, "the module file"));
  OneValue(applyApp->add_option("--id", apply->ids, "a selected object (repeatable)"));
  OneValue(applyApp->add_option("--tab,--selected-nodes", apply->ignored, "ignored"));
  OneValue(applyApp->add_option("--preset", apply->parameters.preset, "the preset to start from"));
  OneValue(
      applyApp->add_option("--tumble", apply->tumble, "true: press Tumble after the settings"));
  OneValue(applyApp->add_option("--seed", apply->seed, "seed of the random numbers, 0: a new one"));
  // One option for each user setting that a control edits, stored by field name in `given`.
  for (const RecordField& field : RecordLayout())
    if (field.group == FieldGroup::kUserSetting && field.control != 0)
      OneValue(applyApp->add_option(std::string("--") + field.name, apply->given[field.name],
                                    "a setting of the extension's pages"));

  Command command;
  command.app = inkscape;
  command.execute = [=]() {
    // require_subcommand(1) leaves exactly one subcommand: apply is checked first, then install,
    // and otherwise uninstall runs.
    if (applyApp->parsed()) return apply->Execute(FindModule(apply->module));
    std::string where = folder->empty() ? DefaultExtensionFolder() : *folder;
    if (install->parsed()) {
      // The module path is made absolute so that the installed script does not depend on the
      // folder it runs from.
      std::string modulePath = fs::absolute(FindModule(*module)).string();
      ModuleDialog dialog = ReadModuleDialog(modulePath);
      InstallExtension(where, ExtensionInx(dialog), ExtensionScript(ThisTool(), modulePath));
      std::cout << "installed " << (fs::path(where) / kExtensionInx).string() << " and "
                << kExtensionScript << ": restart Inkscape and find it under Extensions > "
                << dialog.menuCategory << " > " << dialog.menuTitle << "\n";
      return int(kExitOk);
    }
    std::vector<std::string> removed = UninstallExtension(where);
    // Files removed are listed one per line; when there are none, a single message says so.
    if (removed.empty()) std::cout << "no Quib Mesh extension in " << where << "\n";
    for (const std::string& path : removed) std::cout << "removed " << path << "\n";
    return int(kExitOk);
  };
  return command;
}

}  // namespace quibtool
