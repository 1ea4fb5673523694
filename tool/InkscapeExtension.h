// The filter as an Inkscape extension: the .inx that describes its dialog (made from the
// module's own dialog), the small script Inkscape runs, their installation, and the
// translation of the parameters Inkscape passes into the settings of one filter run.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "FilterRun.h"
#include "ModuleDialog.h"

namespace quibtool {

constexpr const char* kExtensionId = "org.quibmesh.mesh";
constexpr const char* kExtensionInx = "quibmesh_mesh.inx";
constexpr const char* kExtensionScript = "quibmesh_mesh.py";

// The .inx: the preset list, "Tumble" and "Seed" above a notebook with one page per
// page of the module's dialog, each control with the module's range, decimals, first-use
// value and list entries; the menu entry under the module's category.
std::string ExtensionInx(const ModuleDialog& dialog);

// The Python script the .inx runs: it hands Inkscape's arguments to `tool inkscape apply`
// with the module, the drawing on standard input, and passes the result through.
std::string ExtensionScript(const std::string& toolPath, const std::string& modulePath);

// Where Inkscape looks for a user's extensions: $INKSCAPE_PROFILE_DIR/extensions, else
// $XDG_CONFIG_HOME/inkscape/extensions, else ~/.config/inkscape/extensions.
std::string DefaultExtensionFolder();

// Writes both files into the folder (made when missing). Files of the same names that
// this tool did not write are never replaced. Throws ToolError.
void InstallExtension(const std::string& folder, const std::string& inx, const std::string& script);
// Removes the files this tool wrote; the names of those removed (none: nothing installed).
std::vector<std::string> UninstallExtension(const std::string& folder);

// The parameters as Inkscape passes them, by the .inx's names.
struct InkscapeParameters {
  std::map<std::string, std::string> values;  // record field name -> text
  std::string preset = "0";
  bool tumble = false;
};

// The run that the parameters ask for. The preset is chosen in the module's dialog first;
// then every control whose value differs from what the control shows on first use (the
// .inx's default) is set as a user would; "Tumble" is pressed last. Throws ToolError
// (bad settings) for a value outside its control's range or a field with no control on a
// page.
RunSettings InkscapeRunSettings(const ModuleDialog& dialog, const InkscapeParameters& parameters);

}  // namespace quibtool
