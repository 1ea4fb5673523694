// "AI Filter"/"AI Get Parameters": the filter's record and its modal dialog.
#include "ParameterDialog.h"

#include "MeshDialog.h"
#include "MeshParams.h"
#include "PluginGlobals.h"
#include "SuiteTable.h"

HostErr HandleGetParameters(PluginMessage* message) {
  // Nothing is done and no error is returned when the plugin has no globals or the message is for
  // another filter.
  if (gGlobals == nullptr || message->filter != gGlobals->filterHandle) return kHostNoErr;
  return RunParameterDialog(message);
}

HostErr RunParameterDialog(PluginMessage* message) {
  if (message->parameters == nullptr) {
    // The first call has no record yet, so a MeshParams-sized handle is allocated and filled with
    // defaults. An allocation error is returned as it is, and an empty handle counts as out of
    // memory.
    if (HostErr err = sMemory->NewHandle(int32_t(sizeof(MeshParams)), &message->parameters)) {
      return err;
    }
    if (message->parameters == nullptr || *message->parameters == nullptr) {
      return kHostNoMemoryErr;
    }
    SetDefaultMeshParams(static_cast<MeshParams*>(*message->parameters));
  }
  MeshParams* record = static_cast<MeshParams*>(*message->parameters);
  // This copy is made before the dialog, which edits the record and may preview into the document.
  const MeshParams snapshot = *record;

  int32_t closedBy = sDialog->Modal(message->plugin, kMeshDialogName, kMeshDialogResource, 0,
                                    InitMeshDialog, record);
  if (closedBy == kItemOk) return kHostNoErr;

  // Cancelled: take back every preview, the record's values and the gathered selection.
  if (HostErr err = sUndo->UndoChanges()) return err;
  *record = snapshot;
  // The undo above removed any preview, so the record must no longer claim one is shown.
  record->previewShown = 0;
  ReleaseSelection();
  return kHostCancelErr;
}
