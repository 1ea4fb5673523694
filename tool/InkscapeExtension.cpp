/*
 * Builds an Inkscape extension from the module's own dialog, and turns the parameters Inkscape
 * passes back into one filter run. ExtensionInx writes the .inx with pugixml: each dialog page
 * goes through AddPage, and each control through AddControl, which names it with ControlText.
 * ExtensionScript writes the Python script that pipes the drawing to `inkscape apply`. Both
 * generated files carry the kWrittenBy marker, and InstallExtension and UninstallExtension only
 * replace or remove files that contain it. InkscapeRunSettings reverses the mapping: it compares
 * each given value with the control's first-use value at the control's decimals, so only real
 * changes become settings.
 */
#include "InkscapeExtension.h"

#include <sys/stat.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <pugixml.hpp>
#include <sstream>

#include "FileIO.h"
#include "ToolError.h"

namespace quibtool {
namespace {
namespace fs = std::filesystem;

// Both files say who wrote them, so that install replaces and uninstall removes only them.
constexpr const char* kWrittenBy = "Written by quibmesh inkscape install";

// "colorMode" -> "Color mode": the name of a control that has no label in the dialog.
std::string Words(const std::string& name) {
  // Traced for "colorMode": 'c' starts the text and is upper-cased to "C", and "olor" follows. 'M'
  // then adds a blank and becomes 'm', and "ode" gives "Color mode". Each further capital starts a
  // new lower-case word, so "RGB" gives "R g b".
  std::string words;
  for (char c : name) {
    if (std::isupper(static_cast<unsigned char>(c)) && !words.empty()) {
      words += ' ';
      c = char(std::tolower(static_cast<unsigned char>(c)));
    }
    words += words.empty() ? char(std::toupper(static_cast<unsigned char>(c))) : c;
  }
  return words;
}

// Drops at most one leading blank, so list entries appear in the dialog without the first blank
// they carry.
std::string WithoutLeadingBlank(const std::string& text) {
  return !text.empty() && text[0] == ' ' ? text.substr(1) : text;
}

// What the control is called in the extension's dialog: its label, and where several
// controls of a page share one ("Channels", "Jitter(p)"), the end of the field's name that
// tells them apart ("Channels 1", "Jitter(p) X").
std::string ControlText(const DialogControl& control, const std::vector<DialogControl>& page) {
  // A control with no label is named from its field alone, so the sharing check below only runs
  // for labelled controls.
  if (control.label.empty()) return Words(control.field->name);
  std::string name = control.field->name;
  size_t common = std::string::npos;
  for (const DialogControl& other : page) {
    // The control itself is skipped by field identity, not by label, because its label always
    // matches its own.
    if (other.label != control.label || other.field == control.field) continue;
    std::string them = other.field->name;
    size_t n = 0;
    while (n < name.size() && n < them.size() && name[n] == them[n]) ++n;
    // With several siblings the shortest shared prefix wins. For example, with fields "jitterX"
    // and "jitterY" under "Jitter(p)", the common length is 6, so the name becomes "Jitter(p) X".
    common = std::min(common, n);
  }
  // No other control on the page has this label, so the label is used unchanged.
  if (common == std::string::npos) return control.label;
  return control.label + " " + name.substr(common);
}

// The option's value is the entry's index, so Inkscape hands back a number, not the entry text.
// `entries.at` throws for an index outside the list.
void AddOption(pugi::xml_node list, const DialogControl& control, size_t entry) {
  pugi::xml_node option = list.append_child("option");
  option.append_attribute("value") = std::to_string(entry).c_str();
  option.text() = WithoutLeadingBlank(control.entries.at(entry)).c_str();
}

void AddControl(pugi::xml_node parent, const DialogControl& control, const std::string& text) {
  const RecordField& field = *control.field;
  pugi::xml_node param = parent.append_child("param");
  param.append_attribute("name") = field.name;
  std::string description = std::string("record field ") + field.name;
  // The unit is a C string; an empty one adds nothing to the tooltip.
  if (*field.unit) description += std::string(", in ") + field.unit;
  switch (control.kind) {
    case ControlKind::kSwitch:
      param.append_attribute("type") = "bool";
      param.append_attribute("gui-text") = text.c_str();
      param.append_attribute("gui-description") = description.c_str();
      // Any nonzero first-use value counts as checked.
      param.text() = control.value != 0 ? "true" : "false";
      return;
    case ControlKind::kList:
      param.append_attribute("type") = "optiongroup";
      param.append_attribute("appearance") = "combo";
      param.append_attribute("gui-text") = text.c_str();
      param.append_attribute("gui-description") = description.c_str();
      // Inkscape opens a list on its first option, so the entry a new record shows comes
      // first; every option keeps its entry's number as its value.
      AddOption(param, control, size_t(control.value));
      // The entry already placed first is skipped, so each entry appears once. For example, value
      // 2 with four entries gives options in the order 2, 0, 1, 3.
      for (size_t n = 0; n < control.entries.size(); ++n)
        if (n != size_t(control.value)) AddOption(param, control, n);
      return;
    case ControlKind::kNumber:
      // Every field type other than kFloat is written as an int parameter, with no precision
      // attribute.
      param.append_attribute("type") = field.type == FieldType::kFloat ? "float" : "int";
      if (field.type == FieldType::kFloat)
        param.append_attribute("precision") = std::to_string(control.decimals).c_str();
      // The range is formatted the same way as the value, so Inkscape's limits match the record
      // field's text form.
      param.append_attribute("min") = FormatFieldValue(field, control.minimum).c_str();
      param.append_attribute("max") = FormatFieldValue(field, control.maximum).c_str();
      param.append_attribute("gui-text") = text.c_str();
      param.append_attribute("gui-description") = description.c_str();
      param.text() = FormatFieldValue(field, control.value).c_str();
      return;
  }
}

// A page of check boxes keeps the dialog's columns; other pages list their controls in
// reading order.
void AddPage(pugi::xml_node notebook, const DialogPage& page) {
  pugi::xml_node node = notebook.append_child("page");
  node.append_attribute("name") = page.name.c_str();
  node.append_attribute("gui-text") = page.name.c_str();
  // An empty page starts as "not switches", so it takes the reading-order branch and adds nothing.
  bool switches = !page.controls.empty();
  for (const DialogControl& control : page.controls)
    switches = switches && control.kind == ControlKind::kSwitch;
  if (!switches) {
    for (const DialogControl& control : page.controls)
      AddControl(node, control, ControlText(control, page.controls));
    return;
  }
  // The std::map orders the columns by left edge, from left to right. Within a column, controls
  // keep the page's order.
  std::map<int32_t, std::vector<const DialogControl*>> columns;
  for (const DialogControl& control : page.controls)
    columns[control.bounds.left].push_back(&control);
  pugi::xml_node row = node.append_child("hbox");
  for (const auto& [left, members] : columns) {
    pugi::xml_node column = row.append_child("vbox");
    for (const DialogControl* control : members)
      AddControl(column, *control, ControlText(*control, page.controls));
  }
}

// Every trailing period is removed, so "Mesh..." becomes "Mesh".
std::string MenuName(const std::string& title) {
  // Inkscape adds its own ellipsis to an entry that opens a dialog.
  std::string name = title;
  while (!name.empty() && name.back() == '.') name.pop_back();
  return name;
}

bool WrittenByUs(const fs::path& path) {
  // The marker counts wherever it appears in the file's text.
  std::string text = ReadFileText(path.string());
  return text.find(kWrittenBy) != std::string::npos;
}

// Linear search over every control of every page. InkscapeRunSettings uses it to reject parameters
// that no page shows.
bool OnAPage(const ModuleDialog& dialog, const std::string& field) {
  for (const DialogPage& page : dialog.pages)
    for (const DialogControl& control : page.controls)
      if (field == control.field->name) return true;
  return false;
}

double Rounded(double value, int32_t decimals) {
  double scale = std::pow(10.0, decimals);
  // Both compared values go through float precision before scaling. So 1.25 and 1.2500001 at 2
  // decimals both come to 125/100 and compare equal.
  return std::nearbyint(double(float(value)) * scale) / scale;
}

}  // namespace

std::string ExtensionInx(const ModuleDialog& dialog) {
  pugi::xml_document doc;
  pugi::xml_node declaration = doc.append_child(pugi::node_declaration);
  declaration.append_attribute("version") = "1.0";
  declaration.append_attribute("encoding") = "UTF-8";
  // The XML comment carries kWrittenBy, which is how WrittenByUs later recognises the installed
  // .inx.
  std::string comment = std::string(" ") + kWrittenBy + ": the filter \"" + dialog.filterName +
                        "\" with the pages, controls, ranges and lists of its own dialog. ";
  doc.append_child(pugi::node_comment).set_value(comment.c_str());
  pugi::xml_node root = doc.append_child("inkscape-extension");
  root.append_attribute("xmlns") = "http://www.inkscape.org/namespace/inkscape/extension";
  root.append_child("name").text() = MenuName(dialog.menuTitle).c_str();
  root.append_child("id").text() = kExtensionId;

  const DialogControl* presets = dialog.Control("preset");
  // The preset list is required: it is the first parameter of the .inx.
  if (!presets) throw ToolError(kExitModule, "the module's dialog has no preset list");
  DialogControl startFrom = *presets;
  // A copy with value 0 makes AddOption place entry 0 first, so the presets keep their index
  // order.
  startFrom.value = 0;
  AddControl(root, startFrom, Words(presets->field->name));
  pugi::xml_node tumble = root.append_child("param");
  tumble.append_attribute("name") = "tumble";
  tumble.append_attribute("type") = "bool";
  tumble.append_attribute("gui-text") = "Tumble";
  tumble.append_attribute("gui-description") =
      "draw the colour, point and jitter settings from Seed, as the dialog's Tumble button "
      "does";
  tumble.text() = "false";
  pugi::xml_node seed = root.append_child("param");
  seed.append_attribute("name") = "seed";
  seed.append_attribute("type") = "int";
  seed.append_attribute("min") = "0";
  // The upper limit is the largest 32-bit signed int.
  seed.append_attribute("max") = "2147483647";
  seed.append_attribute("gui-text") = "Seed";
  seed.append_attribute("gui-description") =
      "the same seed gives the same result; 0 takes a new seed on every run and reports it";
  seed.text() = "1";

  pugi::xml_node notebook = root.append_child("param");
  notebook.append_attribute("name") = "tab";
  notebook.append_attribute("type") = "notebook";
  // One notebook page per dialog page, in the dialog's order.
  for (const DialogPage& page : dialog.pages) AddPage(notebook, page);

  pugi::xml_node effect = root.append_child("effect");
  effect.append_attribute("needs-live-preview") = "true";
  effect.append_child("object-type").text() = "all";
  effect.append_child("effects-menu").append_child("submenu").append_attribute("name") =
      dialog.menuCategory.c_str();
  effect.append_child("menu-tip").text() =
      "Recolour and reshape the selected mesh gradients (all of them when nothing is selected)";
  pugi::xml_node command = root.append_child("script").append_child("command");
  command.append_attribute("location") = "inx";
  command.append_attribute("interpreter") = "python";
  // The command names the script file that InstallExtension writes into the same folder as the
  // .inx.
  command.text() = kExtensionScript;

  std::ostringstream out;
  // Saved with two-space indentation and UTF-8 encoding to match the declaration above.
  doc.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
  return out.str();
}

std::string ExtensionScript(const std::string& toolPath, const std::string& modulePath) {
  // JSON strings are Python string literals.
  std::string tool = nlohmann::json(toolPath).dump();
  std::string module = nlohmann::json(modulePath).dump();
  // The generated script takes the last argument as the drawing unless it starts with "--". It
  // always passes "-" so quibmesh reads standard input. It returns 2 when the drawing cannot be
  // opened and 5 when quibmesh cannot be started.
  return std::string("#!/usr/bin/env python3\n# ") + kWrittenBy +
         ".\n"
         "# Inkscape runs this for the extension's menu entry with the parameters and the\n"
         "# selection as --name=value arguments and the drawing as the last argument. The\n"
         "# drawing goes to quibmesh on standard input and the result comes back on standard\n"
         "# output; quibmesh's messages reach Inkscape on standard error.\n"
         "import subprocess\n"
         "import sys\n"
         "\n"
         "QUIBMESH = " +
         tool + "\nMODULE = " + module +
         "\n"
         "\n"
         "\n"
         "def main():\n"
         "    arguments = sys.argv[1:]\n"
         "    drawing = None\n"
         "    if arguments and not arguments[-1].startswith(\"--\"):\n"
         "        drawing = arguments.pop()\n"
         "    try:\n"
         "        source = open(drawing, \"rb\") if drawing and drawing != \"-\" else sys.stdin\n"
         "    except OSError as error:\n"
         "        sys.stderr.write(f\"quibmesh: cannot read {drawing}: {error.strerror}\\n\")\n"
         "        return 2\n"
         "    command = [QUIBMESH, \"inkscape\", \"apply\", \"--module\", MODULE, *arguments, "
         "\"-\"]\n"
         "    try:\n"
         "        with source:\n"
         "            return subprocess.run(command, stdin=source).returncode\n"
         "    except OSError as error:\n"
         "        sys.stderr.write(f\"quibmesh: cannot run {QUIBMESH}: {error.strerror}; \"\n"
         "                         \"install the extension again with quibmesh inkscape "
         "install\\n\")\n"
         "        return 5\n"
         "\n"
         "\n"
         "sys.exit(main())\n";
}

std::string DefaultExtensionFolder() {
  // A variable that is set but empty is treated as unset, and the next choice is tried.
  if (const char* profile = std::getenv("INKSCAPE_PROFILE_DIR"); profile && *profile)
    return (fs::path(profile) / "extensions").string();
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config)
    return (fs::path(config) / "inkscape" / "extensions").string();
  const char* home = std::getenv("HOME");
  // Without HOME there is no fallback, so the caller must pass a folder explicitly.
  if (!home || !*home)
    throw ToolError(kExitUsage, "HOME is not set: give the extensions folder with --dir");
  return (fs::path(home) / ".config" / "inkscape" / "extensions").string();
}

void InstallExtension(const std::string& folder, const std::string& inx,
                      const std::string& script) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) throw ToolError(kExitOutput, "cannot make the folder " + folder + ": " + ec.message());
  // Both names are checked before anything is written, so refusing either file leaves both
  // untouched.
  for (const char* name : {kExtensionInx, kExtensionScript}) {
    fs::path path = fs::path(folder) / name;
    if (fs::exists(path, ec) && !WrittenByUs(path))
      throw ToolError(kExitOutput,
                      "refusing to replace " + path.string() + ": it was not written by quibmesh");
  }
  // Both files are staged and only written by Commit, after every check has passed.
  OutputSet outputs;
  outputs.Stage((fs::path(folder) / kExtensionInx).string(), inx);
  std::string scriptPath = (fs::path(folder) / kExtensionScript).string();
  outputs.Stage(scriptPath, script);
  outputs.Commit();
  // The umask can only be read by setting it, so it is set to 0 and restored at once. The script
  // then gets the execute bits the mask allows; a mask of 022 gives 0755.
  mode_t mask = ::umask(0);
  ::umask(mask);
  ::chmod(scriptPath.c_str(), 0777 & ~mask);
}

std::vector<std::string> UninstallExtension(const std::string& folder) {
  std::vector<std::string> removed;
  // The .inx is handled before the script, so a refusal on the script comes after the .inx is
  // already removed.
  for (const char* name : {kExtensionInx, kExtensionScript}) {
    fs::path path = fs::path(folder) / name;
    std::error_code ec;
    // A missing file is skipped, so a folder with neither file returns an empty list.
    if (!fs::exists(path, ec)) continue;
    if (!WrittenByUs(path))
      throw ToolError(kExitOutput,
                      "refusing to remove " + path.string() + ": it was not written by quibmesh");
    if (!fs::remove(path, ec))
      throw ToolError(kExitOutput, "cannot remove " + path.string() + ": " + ec.message());
    removed.push_back(path.string());
  }
  return removed;
}

RunSettings InkscapeRunSettings(const ModuleDialog& dialog, const InkscapeParameters& parameters) {
  RunSettings settings;
  settings.useDialog = true;
  settings.preset = FindPreset(parameters.preset);
  // The preset arrives as text, and FindPreset returning null means no preset matched it.
  if (!settings.preset)
    throw ToolError(kExitBadSettings, "unknown preset \"" + parameters.preset + "\"");
  // Every given name is checked before any setting is built, so one stray parameter rejects the
  // whole run.
  for (const auto& given : parameters.values)
    if (!OnAPage(dialog, given.first))
      throw ToolError(kExitBadSettings,
                      "\"" + given.first + "\" is not a setting of the extension's pages");
  // In record order, as `quibmesh run` types its --set values.
  for (const RecordField& field : RecordFields()) {
    auto given = parameters.values.find(field.name);
    if (given == parameters.values.end()) continue;
    // The OnAPage check above ensured that a control with this name exists.
    const DialogControl& control = *dialog.Control(field.name);
    double value = ParseFieldValue(field, given->second);
    // Worked example: with decimals 1 and a first-use value of 0.5, "0.50" from Inkscape is left
    // out and "0.6" becomes a set.
    if (Rounded(value, control.decimals) != Rounded(control.value, control.decimals))
      settings.sets.push_back({&field, value});
  }
  // The Tumble press is recorded as a dialog script, so it runs after the preset and the sets.
  if (parameters.tumble)
    settings.dialogActions =
        ReadDialogScript(R"([{"action": "press", "item": "Tumble"}])", "Tumble");
  return settings;
}

}  // namespace quibtool
