// What the module's parameter dialog offers a user, learned by opening the dialog in the
// simulated host and reading its items: the pages with their names, the controls on each
// with their ranges, decimals, first-use values and list entries, and the menu entry the
// module registers. Nothing here is written down twice: it is what the running module shows.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "HostBasic.h"
#include "RecordFields.h"

namespace quibtool {

enum class ControlKind { kNumber, kSwitch, kList };

struct DialogControl {
  const RecordField* field = nullptr;  // the record field the control edits
  ControlKind kind = ControlKind::kNumber;
  // The dialog's text for the control: a check box's own text, else the label of its row
  // (for instance "Channels" for the four channel edits); "" when its row has none.
  std::string label;
  HostIntRect bounds{0, 0, 0, 0};
  double value = 0;  // what a newly made record shows
  double minimum = 0, maximum = 0;
  int32_t decimals = 0;
  std::vector<std::string> entries;  // a list's entries as shown, each with its leading blank
};

struct DialogPage {
  std::string name;                     // the page's label, "Colors" ... "Settings"
  std::vector<DialogControl> controls;  // in reading order: rows top down, each left to right
};

struct ModuleDialog {
  std::string filterName;    // as registered at start-up
  std::string menuCategory;  // the submenu, "Ovy <Paths>"
  std::string menuTitle;     // the entry, "Mesh..."
  std::vector<DialogPage> pages;
  std::vector<DialogControl> everyPage;  // controls shown on every page: presets, preview, zoom
  RecordBytes firstUse;                  // the record a first use makes
  // Every item of the dialog with its page (1 ...), or 0 when it shows on every page.
  std::vector<std::pair<int32_t, int32_t>> itemPages;

  // The control that edits the field, on any page; null when no control does.
  const DialogControl* Control(const std::string& field) const;
};

// Loads the module into a host of its own, starts it, opens the parameter dialog over a
// newly made record, turns to each page in turn and cancels, which leaves the host the
// first-use record. Throws ToolError when the
// module cannot be loaded or shows no parameter dialog.
ModuleDialog ReadModuleDialog(const std::string& modulePath);

}  // namespace quibtool
