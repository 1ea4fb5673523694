// The dialog's 70 items, built in code when it opens, and its init procedure.
#include <cstring>
#include <iterator>

#include "MeshDialog.h"
#include "PluginGlobals.h"
#include "SuiteTable.h"

namespace {

// Chooses each item's notify procedure through NotifyProcOf. kPad items get a tracker instead of a
// notify procedure, and kNoProc items get no procedure.
enum Proc { kNoProc, kControl, kOk, kZoom, kPage, kPreset, kTumble, kPad };

// An item of the dialog. The controls that edit a field take their kind, page, range
// and decimals from the record's field table (type null, page kPageOfField).
struct ItemSpec {
  int32_t id;
  // This is null for field controls, whose type comes from ItemTypeOf(field kind) in
  // InitMeshDialog.
  const char* type;
  // This is read only when PageOfItem finds no field bound to the item.
  int32_t page;
  HostIntRect bounds;
  // Text is used for push buttons, static texts and check boxes; ConfigureField and ConfigureItem
  // ignore it for the other items.
  const char* text;
  Proc proc;
};

// PageOfItem returns a bound field's own page before it reads this column, so -1 is never the page
// of a bound control.
constexpr int32_t kPageOfField = -1;

// FIELD fills both the type and the page columns, so a field row names only its id, bounds, text
// and procedure.
#define FIELD nullptr, kPageOfField
#define STATIC kDlgTextStaticType
#define BUTTON kDlgTextPushButtonType
#define PICTURE kDlgPicturePushButtonType

// In creation order.
// clang-format off
const ItemSpec kItems[] = {
    {4, FIELD, {10, 85, 70, 105}, "", kControl},
    {5, FIELD, {110, 85, 170, 105}, "", kControl},
    {6, FIELD, {210, 85, 270, 105}, "", kControl},
    {7, FIELD, {310, 85, 370, 105}, "", kControl},
    {13, FIELD, {150, 140, 210, 160}, "", kControl},
    {17, FIELD, {150, 162, 210, 182}, "", kControl},
    {18, FIELD, {220, 162, 280, 182}, "", kControl},
    {23, FIELD, {440, 180, 500, 200}, "", kZoom},
    {8, FIELD, {150, 60, 210, 80}, "", kControl},
    {9, FIELD, {250, 60, 310, 80}, "", kControl},
    {16, FIELD, {150, 140, 210, 160}, "", kControl},
    {19, FIELD, {150, 162, 210, 182}, "", kControl},
    {20, FIELD, {220, 162, 280, 182}, "", kControl},
    {10, FIELD, {150, 60, 210, 80}, "", kControl},
    {11, FIELD, {220, 60, 280, 80}, "", kControl},
    {12, FIELD, {150, 82, 210, 102}, "", kControl},
    {14, FIELD, {150, 104, 210, 124}, "", kControl},
    {15, FIELD, {220, 104, 280, 124}, "", kControl},
    {21, FIELD, {150, 60, 210, 80}, "", kControl},
    {22, FIELD, {220, 60, 280, 80}, "", kControl},
    {100, STATIC, kColorsPage, {100, 60, 190, 80}, "Channels", kNoProc},
    {104, STATIC, kColorsPage, {10, 140, 148, 160}, "Brightness", kNoProc},
    {107, STATIC, kColorsPage, {10, 162, 148, 182}, "NodeFactor", kNoProc},
    {101, STATIC, kPointsPage, {10, 60, 148, 80}, "Jitter(p)", kNoProc},
    {108, STATIC, kPointsPage, {10, 162, 148, 182}, "NodeFactor", kNoProc},
    {102, STATIC, kSizePage, {10, 60, 148, 80}, "Scale(%)", kNoProc},
    {103, STATIC, kSizePage, {10, 82, 148, 102}, "Angle(o)", kNoProc},
    {105, STATIC, kSizePage, {10, 104, 148, 124}, "MoveMesh(p)", kNoProc},
    {109, STATIC, kXtraPage, {10, 60, 148, 80}, "IsolateNode", kNoProc},
    {64, FIELD, {420, 150, 500, 170}, "", kPreset},
    {60, FIELD, {10, 110, 140, 130}, "", kControl},
    {61, FIELD, {150, 110, 280, 130}, "", kControl},
    {62, FIELD, {10, 85, 140, 105}, "", kControl},
    {63, FIELD, {150, 85, 280, 105}, "", kControl},
    {65, FIELD, {10, 140, 140, 160}, "", kControl},
    {1, BUTTON, kAllPages, {420, 10, 500, 30}, "OK", kOk},
    {2, BUTTON, kAllPages, {420, 40, 500, 60}, "Cancel", kNoProc},
    {80, BUTTON, kAllPages, {420, 70, 500, 90}, "Shuffle", kControl},
    {81, BUTTON, kAllPages, {420, 100, 500, 120}, "Tumble", kTumble},
    {3, FIELD, {420, 130, 500, 144}, "Preview", kControl},
    {30, FIELD, {10, 60, 139, 74}, "Wrap[R]", kControl},
    {31, FIELD, {10, 77, 139, 91}, "Colors[R]", kControl},
    {32, FIELD, {10, 94, 139, 108}, "Opacity[R]", kControl},
    {33, FIELD, {10, 111, 139, 125}, "Blend[R]", kControl},
    {37, FIELD, {10, 128, 139, 142}, "ApplyColor1[R]", kControl},
    {38, FIELD, {10, 145, 139, 159}, "ApplyColor2[R]", kControl},
    {42, FIELD, {10, 162, 139, 176}, "ColorCombo[R]", kControl},
    {34, FIELD, {140, 60, 280, 74}, "Angle[R]", kControl},
    {35, FIELD, {140, 77, 280, 91}, "Scale[R]", kControl},
    {36, FIELD, {140, 94, 280, 108}, "Shift[R]", kControl},
    {39, FIELD, {140, 111, 280, 125}, "ApplyJitter1[R]", kControl},
    {40, FIELD, {140, 128, 280, 142}, "ApplyJitter2[R]", kControl},
    {43, FIELD, {140, 145, 280, 159}, "JitterCombos[R]", kControl},
    {41, FIELD, {140, 162, 280, 176}, "SwapNode", kControl},
    {130, PICTURE, kAllPages, {10, 5, 60, 35}, "", kPage},
    {131, PICTURE, kAllPages, {70, 5, 120, 35}, "", kPage},
    {132, PICTURE, kAllPages, {130, 5, 180, 35}, "", kPage},
    {133, PICTURE, kAllPages, {190, 5, 240, 35}, "", kPage},
    {134, PICTURE, kAllPages, {250, 5, 300, 35}, "", kPage},
    {135, STATIC, kAllPages, {16, 40, 66, 55}, "Colors", kNoProc},
    {136, STATIC, kAllPages, {76, 40, 126, 55}, "Points", kNoProc},
    {137, STATIC, kAllPages, {142, 40, 190, 55}, "Size", kNoProc},
    {138, STATIC, kAllPages, {200, 40, 240, 55}, "Xtra", kNoProc},
    {139, STATIC, kAllPages, {251, 40, 310, 55}, "Settings", kNoProc},
    {150, PICTURE, kColorsPage, {80, 85, 100, 105}, "", kPad},
    {151, PICTURE, kColorsPage, {180, 85, 200, 105}, "", kPad},
    {152, PICTURE, kColorsPage, {280, 85, 300, 105}, "", kPad},
    {153, PICTURE, kColorsPage, {380, 85, 400, 105}, "", kPad},
    {154, PICTURE, kPointsPage, {320, 60, 340, 80}, "", kPad},
    {155, PICTURE, kPointsPage, {220, 140, 240, 160}, "", kPad},
};
// clang-format on

#undef FIELD
#undef STATIC
#undef BUTTON
#undef PICTURE

// The item count is fixed at 70; kPageChangeOrder below must list the same number of items.
static_assert(std::size(kItems) == 70, "the dialog has 70 items");

// Every item in the order a page change shows or hides it; the items of each page are
// taken in this order, and the first of them is the one RefreshPage notifies.
const int32_t kPageChangeOrder[] = {
    4,  5,  6,   7,  13, 17,  18,  60,  61,  100, 104, 107, 150, 151, 152, 153,  // Colors
    8,  9,  101, 62, 63, 16,  19,  20,  108, 65,  154, 155,                      // Points
    10, 11, 12,  14, 15, 102, 103, 105,                                          // Size
    21, 22, 109,                                                                 // Xtra
    30, 31, 32,  33, 34, 35,  36,  37,  38,  39,  40,  41,  42,  43,             // Settings
    23, 64, 1,   2,  80, 81,  3,   130, 131, 132, 133, 134, 135, 136, 137, 138, 139,
};
// Only the counts are compared here; this check does not test whether every id appears exactly
// once.
static_assert(std::size(kPageChangeOrder) == std::size(kItems), "every item has its place");

// Popup lists in the order they are filled.
const int32_t kListFillOrder[] = {kItemPresetList, kItemColorModeList,   kItemColorOperationList,
                                  kItemTargetList, kItemTangentModeList, kItemPointModeList};

// kNoProc, kPad and any other value give null.
DlgNotifyProc NotifyProcOf(Proc proc) {
  switch (proc) {
    case kControl:
      return ControlNotify;
    case kOk:
      return MeshOkNotify;
    case kZoom:
      return ZoomNotify;
    case kPage:
      return PageButtonNotify;
    case kPreset:
      return PresetNotify;
    case kTumble:
      return TumbleNotify;
    default:
      return nullptr;
  }
}

// Items whose field has ControlKind::kNone get a null type.
const char* ItemTypeOf(ControlKind kind) {
  switch (kind) {
    case ControlKind::kSpinEdit:
      return kDlgSpinEditType;
    case ControlKind::kCheckBox:
      return kDlgTextCheckBoxType;
    case ControlKind::kPopupList:
      return kDlgPopupListType;
    default:
      return nullptr;
  }
}

// Float spin edits set their value, range, units and precision. Integer spin edits set no
// precision. Check boxes take their text from the row. Of the popup lists, only the preset list
// gets a procedure here, and no list gets a value here: InitMeshDialog fills and selects them
// after every item exists.
void ConfigureField(DlgItemRef item, const ItemSpec& row, const ParamField& field,
                    const MeshParams& record) {
  DlgNotifyProc notify = NotifyProcOf(row.proc);
  if (field.kind == ControlKind::kSpinEdit && field.type == FieldType::kFloat) {
    const float value = record.*field.real;
    if (row.id == kItemZoom) {
      // The zoom's range is in place before its value, so the value is never limited by
      // a range that is not its own.
      sItem->SetUnits(item, kDlgUnitsNone);
      sItem->SetMinFloatValue(item, float(field.minimum));
      sItem->SetMaxFloatValue(item, float(field.maximum));
      sItem->SetPrecision(item, field.decimals);
      sItem->SetFloatValue(item, value);
    } else {
      sItem->SetFloatValue(item, value);
      sItem->SetMinFloatValue(item, float(field.minimum));
      sItem->SetMaxFloatValue(item, float(field.maximum));
      sItem->SetUnits(item, kDlgUnitsNone);
      sItem->SetPrecision(item, field.decimals);
    }
    // The zoom row gets ZoomNotify here, and every other float control gets ControlNotify.
    sItem->SetNotifyProc(item, notify);
  } else if (field.kind == ControlKind::kSpinEdit) {
    sItem->SetIntValue(item, record.*field.integer);
    // The field table's double limits are cut toward zero, so a minimum of 2.9 becomes 2.
    sItem->SetMinIntValue(item, int32_t(field.minimum));
    sItem->SetMaxIntValue(item, int32_t(field.maximum));
    sItem->SetUnits(item, kDlgUnitsNone);
    sItem->SetNotifyProc(item, notify);
  } else if (field.kind == ControlKind::kCheckBox) {
    sItem->SetBooleanValue(item, record.*field.integer != 0);
    sItem->SetNotifyProc(item, notify);
    sItem->SetText(item, row.text);
  } else if (row.id == kItemPresetList) {
    // The preset list gets its procedure now, the other lists when they are filled.
    sItem->SetNotifyProc(item, notify);
  }
}

// Item types are compared by their text, not by pointer. The OK button gets MeshOkNotify and
// Tumble gets TumbleNotify. The Cancel button gets no procedure of its own because kNoProc maps to
// null.
void ConfigureItem(DlgItemRef item, const ItemSpec& row) {
  DlgNotifyProc notify = NotifyProcOf(row.proc);
  if (std::strcmp(row.type, kDlgTextPushButtonType) == 0) {
    sItem->SetText(item, row.text);
    if (notify != nullptr) sItem->SetNotifyProc(item, notify);
  } else if (std::strcmp(row.type, kDlgTextStaticType) == 0) {
    sItem->SetText(item, row.text);
  } else if (row.proc == kPad) {
    sItem->SetTrackProc(item, PadTracker);
  } else if (row.proc == kPage) {
    sItem->SetNotifyProc(item, notify);
  }
}

// This is a linear search over the 70 rows; an id missing from the table gives null.
const ItemSpec* FindItem(int32_t id) {
  for (const ItemSpec& row : kItems) {
    if (row.id == id) return &row;
  }
  return nullptr;
}

}  // namespace

// The field table is checked first, then the item table, and an id that is in neither counts as
// shown on every page. For example, item 150 gives kColorsPage from its row, and item 4 gives its
// field's page.
int32_t PageOfItem(int32_t id) {
  if (const ParamField* field = FieldOfControl(id)) return field->page;
  const ItemSpec* row = FindItem(id);
  return row != nullptr ? row->page : kAllPages;
}

// This is the first id in kPageChangeOrder whose page matches, for example 21 for the Xtra page. A
// page with no items falls back to item 4.
int32_t FirstItemOfPage(int32_t page) {
  for (int32_t id : kPageChangeOrder) {
    if (PageOfItem(id) == page) return id;
  }
  return kPageChangeOrder[0];
}

// The pages run from 1 to 5, so items on kAllPages (0) are never shown or hidden here.
void ShowPage(DlgDialogRef dialog, int32_t shown) {
  // Each item's page is looked up once; the items are shown page by page, in their order.
  constexpr size_t kCount = std::size(kPageChangeOrder);
  int32_t pageOf[kCount];
  for (size_t n = 0; n < kCount; ++n) pageOf[n] = PageOfItem(kPageChangeOrder[n]);
  for (int32_t page = 1; page <= kPageCount; ++page) {
    for (size_t n = 0; n < kCount; ++n) {
      if (pageOf[n] == page)
        sItem->Show(sDialog->GetItem(dialog, kPageChangeOrder[n]), page == shown);
    }
  }
}

// The dialog's user data is read as the record; no copy is made, so every procedure edits the same
// record.
MeshParams* RecordOf(DlgDialogRef dialog) {
  return static_cast<MeshParams*>(sDialog->GetUserData(dialog));
}

MeshParams* RecordOfItem(DlgItemRef item) { return RecordOf(sItem->GetDialog(item)); }

// The saved bounds are applied first, and then the dialog is sized to 520 by 210.
HostErr HOSTAPI InitMeshDialog(DlgDialogRef dialog) {
  MeshParams* record = RecordOf(dialog);
  if (record->dialogBoundsValid) {
    HostIntRect bounds{record->dialogLeft, record->dialogTop, record->dialogRight,
                       record->dialogBottom};
    sDialog->SetBoundsRect(dialog, &bounds);
  }
  sDialog->Size(dialog, kMeshDialogWidth, kMeshDialogHeight);

  for (const ItemSpec& row : kItems) {
    const ParamField* field = FieldOfControl(row.id);
    // A field-bound item takes its type from the field's kind and not from the row.
    const char* type = field != nullptr ? ItemTypeOf(field->kind) : row.type;
    DlgItemRef item = sDialog->CreateItem(dialog, row.id, type, &row.bounds, nullptr, nullptr);
    if (field != nullptr) {
      ConfigureField(item, row, *field, *record);
    } else {
      ConfigureItem(item, row);
    }
    // The items of the pages other than Colors start hidden.
    const int32_t page = PageOfItem(row.id);
    // Only the items shown on every page and those on the Colors page stay visible. RefreshPage at
    // the end notifies the record's page button, and that notice shows the stored page instead.
    if (page != kAllPages && page != kColorsPage) sItem->Show(item, 0);
  }

  // Each id in this list is used to dereference FieldOfControl(id), so each list must be bound to
  // a field. The preset list already has PresetNotify from ConfigureField, and the other lists get
  // ControlNotify here.
  for (int32_t id : kListFillOrder) {
    DlgItemRef item = sDialog->GetItem(dialog, id);
    if (id != kItemPresetList) sItem->SetNotifyProc(item, ControlNotify);
    FillList(item, id);
    ShowListValue(item, record->*FieldOfControl(id)->integer);
  }

  // "OK" stays enabled: a dialog whose accept button is dead to the mouse can only be
  // left through the keyboard or by cancelling.

  // A selection still held from an earlier use is given back before gathering afresh,
  // so that no list of the host's is left behind.
  ReleaseSelection();
  // If nothing is selected, the selection cache stays not gathered, with a count of -1.
  GatherSelection();

  // This stores every control into the record, previews if "Preview" is ticked, and shows the
  // record's page with its bold label.
  RefreshPage(dialog, record);
  return kHostNoErr;
}
