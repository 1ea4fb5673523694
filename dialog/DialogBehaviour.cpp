// The dialog's own buttons and lists: OK, zoom, the page buttons, the presets and
// "Tumble", and the steps that write the record into the controls.
#include <algorithm>

#include "MeshDialog.h"
#include "Numbers.h"
#include "SuiteTable.h"

// Stores the dialog's current bounds and marks them valid, which is what makes InitMeshDialog
// reopen the dialog at this position instead of the default one.
void StoreDialogBounds(DlgDialogRef dialog, MeshParams* record) {
  HostIntRect bounds{0, 0, 0, 0};
  sDialog->GetBoundsRect(dialog, &bounds);
  record->dialogLeft = bounds.left;
  record->dialogTop = bounds.top;
  record->dialogRight = bounds.right;
  record->dialogBottom = bounds.bottom;
  record->dialogBoundsValid = 1;
}

// The dialog manager's default handling runs first, and the bounds are stored after it, so the
// position kept is the one the dialog had when "OK" was pressed.
void HOSTAPI MeshOkNotify(DlgItemRef item, DlgNotifierRef notifier) {
  sItem->DefaultNotify(item, notifier);
  StoreDialogBounds(sItem->GetDialog(item), RecordOfItem(item));
}

// The zoom field is a percentage and the view's zoom a factor: 150 is multiplied by 0.01 and the
// first view is set to 1.5. The value is read from the zoom item itself, whichever item sent the
// notice.
void HOSTAPI ZoomNotify(DlgItemRef item, DlgNotifierRef) {
  DlgDialogRef dialog = sItem->GetDialog(item);
  MeshParams* record = RecordOf(dialog);
  HostReal value = sItem->GetFloatValue(sDialog->GetItem(dialog, kItemZoom));
  record->viewZoom = value;
  HostViewRef view = nullptr;
  sDocumentView->GetNthView(0, &view);
  sDocumentView->SetZoom(view, Single(double(value) * kHundredth));
}

// Every page label is reset to the default font, and then only the pressed button's label is set
// bold and its page stored. An item that matches no button leaves shown at 0, so ShowPage hides
// the items of all five pages.
void HOSTAPI PageButtonNotify(DlgItemRef item, DlgNotifierRef) {
  DlgDialogRef dialog = sItem->GetDialog(item);
  MeshParams* record = RecordOf(dialog);
  DlgItemRef buttons[kPageCount];
  for (int32_t page = 1; page <= kPageCount; ++page) {
    buttons[page - 1] = sDialog->GetItem(dialog, PageButton(page));
  }
  for (int32_t page = 1; page <= kPageCount; ++page) {
    sItem->SetFont(sDialog->GetItem(dialog, PageLabel(page)), kDlgFontDefault);
  }
  int32_t shown = 0;  // no page, when the item is none of the buttons
  for (int32_t page = 1; page <= kPageCount && shown == 0; ++page) {
    if (item != buttons[page - 1]) continue;
    shown = page;
    record->page = page;
    sItem->SetFont(sDialog->GetItem(dialog, PageLabel(page)), kDlgFontBold);
  }
  ShowPage(dialog, shown);
}

// The record is not written here, but the two notices are. The first item of each page is a field
// control whose procedure is ControlNotify, so its notice stores every control into the record and
// previews. The button's notice then runs PageButtonNotify, which stores the page and shows it.
void RefreshPage(DlgDialogRef dialog, const MeshParams* record) {
  // A page number outside 1 to 5 counts as page 1.
  const int32_t page = record->page >= 1 && record->page <= kPageCount ? record->page : 1;
  DlgItemRef first = sDialog->GetItem(dialog, FirstItemOfPage(page));
  DlgItemRef button = sDialog->GetItem(dialog, PageButton(page));
  sItem->SendNotify(first, kDlgUserChangedNotifier);
  sItem->SendNotify(button, kDlgUserChangedNotifier);
}

// The controls are written in showPlace order. A popup list is selected by the field's value taken
// as an index, and a check box is ticked for any nonzero value.
void ShowRecord(DlgDialogRef dialog, const MeshParams* record) {
  const FieldOrder order = FieldsInOrder(&ParamField::showPlace);
  for (size_t n = 0; n < order.count; ++n) {
    const ParamField& field = *order.fields[n];
    DlgItemRef item = sDialog->GetItem(dialog, field.control);
    if (field.kind == ControlKind::kCheckBox) {
      sItem->SetBooleanValue(item, record->*field.integer != 0);
    } else if (field.kind == ControlKind::kPopupList) {
      ShowListValue(item, record->*field.integer);
    } else if (field.type == FieldType::kFloat) {
      sItem->SetFloatValue(item, record->*field.real);
    } else {
      sItem->SetIntValue(item, record->*field.integer);
    }
  }
}

// With no active entry the previous preset is kept and applied again. ShowRecord writes the
// preset's values into the controls, and RefreshPage reads them back into the record and previews.
void HOSTAPI PresetNotify(DlgItemRef item, DlgNotifierRef notifier) {
  sItem->DefaultNotify(item, notifier);
  DlgDialogRef dialog = sItem->GetDialog(item);
  MeshParams* record = RecordOf(dialog);
  DlgEntryRef active = sList->GetActiveEntry(sItem->GetList(item));
  if (active != nullptr) record->preset = sEntry->GetID(active);
  ApplyPreset(record, record->preset);
  ShowRecord(dialog, record);
  RefreshPage(dialog, record);
}

// Each Draw is below 1, so r.channel1 = -200 + 400 * r lies in [-200, 200), and 30 * r cut toward
// zero gives a mode from 0 to 29. Each block below is entered on a fresh draw, for example 100 * r
// > 95 for r above 0.95. The number of draws therefore depends on which blocks run, and every
// later value depends on that number.
void HOSTAPI TumbleNotify(DlgItemRef item, DlgNotifierRef notifier) {
  sItem->DefaultNotify(item, notifier);
  DlgDialogRef dialog = sItem->GetDialog(item);
  MeshParams& r = *RecordOf(dialog);

  ResetForTumble(&r);
  r.channel1 = Single(-200 + 400 * Draw());
  r.channel2 = Single(-200 + 400 * Draw());
  r.channel3 = Single(-200 + 400 * Draw());
  r.channel4 = Single(-200 + 400 * Draw());

  r.colorMode = int32_t(30 * Draw());
  r.colorOperation = int32_t(7 * Draw());
  r.colorMode = std::min(r.colorMode, 29);
  r.colorOperation = std::min(r.colorOperation, 6);

  // Interpolation lies in [-30, 120) when this block runs.
  if (100 * Draw() > 95) {
    r.interpolationTarget = std::min(int32_t(15 * Draw()), 14);
    r.interpolation = Single(-30 + 150 * Draw());
  }
  if (100 * Draw() > 50) {
    r.tangentMode = int32_t(14 * Draw());
    r.pointMode = int32_t(20 * Draw());
    r.tangentMode = std::min(r.tangentMode, 13);
    r.pointMode = std::min(r.pointMode, 19);
  }
  if (100 * Draw() > 30) {
    r.jitterX = Single(-40 + 80 * Draw());
    r.jitterY = Single(-40 + 80 * Draw());
  }
  // When both jitter blocks run, this one overwrites the first pair with values in [-80, 20). The
  // first pair's draws are still used up.
  if (100 * Draw() > 85) {
    r.jitterX = Single(-80 + 100 * Draw());
    r.jitterY = Single(-80 + 100 * Draw());
  }

  // The new values are written into the controls first, so that RefreshPage's ControlNotify reads
  // these values back and does not restore the old ones.
  ShowRecord(dialog, &r);
  RefreshPage(dialog, &r);
}
