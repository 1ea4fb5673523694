// State that survives while the host unloads and reloads the module, and the selection
// cache it holds: the art a dialog's previews and the Go that follows work on.
#pragma once

#include "HostSuites.h"

struct PluginGlobals {
  HostFilterRef filterHandle;
  HostMemHandle selectionHandle;  // array of the gathered art, null when nothing is held
  int32_t selectionCount;         // -1: nothing gathered
};

extern PluginGlobals* gGlobals;

// Fills the selection cache with the selected mesh art (type 11) and other selected art
// (type 8); with nothing selected the cache stays not gathered (count -1).
HostErr GatherSelection();
// Empties the selection cache; safe in either state.
void ReleaseSelection();
