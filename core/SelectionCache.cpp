// The globals pointer and the selection cache it holds.
#include "PluginGlobals.h"
#include "SuiteTable.h"

// Null until set; GatherSelection and ReleaseSelection both dereference it, so it must be set
// before either runs.
PluginGlobals* gGlobals = nullptr;

HostErr GatherSelection() {
  gGlobals->selectionHandle = nullptr;
  const HostArtMatchSpec specs[2] = {{kHostArtTypeMesh, kHostArtSelected, kHostArtSelected},
                                     {kHostArtTypeOther, kHostArtSelected, kHostArtSelected}};
  if (HostErr err = sMatchingArt->GetMatchingArt(specs, 2, &gGlobals->selectionHandle,
                                                 &gGlobals->selectionCount)) {
    return err;
  }
  // An empty match is released so that, after a successful gather, selectionCount reads -1, never
  // 0, whenever no selection is held.
  if (gGlobals->selectionCount != 0) return kHostNoErr;
  ReleaseSelection();  // nothing matched: not gathered
  return kHostNoErr;
}

void ReleaseSelection() {
  if (gGlobals->selectionHandle) {
    sMemory->DisposeHandle(gGlobals->selectionHandle);
    gGlobals->selectionHandle = nullptr;
  }
  gGlobals->selectionCount = -1;
}
