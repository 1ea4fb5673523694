// The dialog manager's suites as the module calls them: dialogs, items, popup lists and
// their entries, tracking, notifiers and icons.
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "DialogState.h"
#include "simhost/SimHost.h"

namespace simhost {

namespace detail {

namespace {

DialogState& State() { return Host().dialogs.State(); }

// The context recorded with each breach is the suite name, a slash and the operation. For example,
// a bad reference in Size is recorded against the dialog suite's name followed by "/Size".
void ReportBreach(const char* kind, const char* suite, const char* operation) {
  Host().suites.RecordBreach(kind, std::string(suite) + "/" + operation);
}

}  // namespace

// A dialog reference is accepted only while it matches one of the open dialogs, found by a linear
// search of State().open. A null reference and a dialog that is no longer open are recorded as
// different breaches. Either way the caller gets null and must do nothing further.
LiveDialog* CheckDialog(DlgDialogRef dialog, const char* suite, const char* operation) {
  if (dialog == nullptr) {
    ReportBreach("null dialog", suite, operation);
    return nullptr;
  }
  for (const auto& open : State().open) {
    if (Ref(open.get()) == dialog) return open.get();
  }
  ReportBreach("dialog not open", suite, operation);
  return nullptr;
}

// An item reference is the address of its LiveItem. It is accepted only while it is in the live
// set, so the cast below follows a successful lookup.
LiveItem* CheckItem(DlgItemRef item, const char* suite, const char* operation) {
  if (item == nullptr) {
    ReportBreach("null dialog item", suite, operation);
    return nullptr;
  }
  if (State().liveItems.count(item) == 0) {
    ReportBreach("dialog item not alive", suite, operation);
    return nullptr;
  }
  return reinterpret_cast<LiveItem*>(item);
}

// A list reference is the address of the list embedded in its owner item. It is accepted only when
// that owner is a live item whose own list is this one. The owner item is returned, not the list,
// because entries and the active entry are kept on the item.
LiveItem* CheckList(DlgListRef list, const char* suite, const char* operation) {
  if (list == nullptr) {
    ReportBreach("null list", suite, operation);
    return nullptr;
  }
  LiveItem* owner = reinterpret_cast<LiveList*>(list)->owner;
  if (State().liveItems.count(owner) == 0 || &owner->list != reinterpret_cast<LiveList*>(list)) {
    ReportBreach("list not alive", suite, operation);
    return nullptr;
  }
  return owner;
}

// Entries are checked against the live-entry set, in the same way as items.
LiveEntry* CheckEntry(DlgEntryRef entry, const char* suite, const char* operation) {
  if (entry == nullptr) {
    ReportBreach("null list entry", suite, operation);
    return nullptr;
  }
  if (State().liveEntries.count(entry) == 0) {
    ReportBreach("list entry not alive", suite, operation);
    return nullptr;
  }
  return reinterpret_cast<LiveEntry*>(entry);
}

}  // namespace detail

namespace {

using namespace detail;

// These names head every trace and breach context written by the functions below.
constexpr const char* kDialogSuite = kDlgDialogSuiteName;
constexpr const char* kItemSuite = kDlgItemSuiteName;
constexpr const char* kListSuite = kDlgListSuiteName;
constexpr const char* kEntrySuite = kDlgEntrySuiteName;
constexpr const char* kTrackerSuite = kDlgTrackerSuiteName;

// ---- ADM Dialog Suite ----

int32_t HOSTAPI Modal(HostPluginRef, const char* name, int32_t resourceId, int32_t style,
                      DlgInitProc init, void* userData) {
  // An injected fault keeps the dialog from opening; its code comes back as the result.
  if (HostErr fault = Host().suites.Enter(kDialogSuite, "Modal")) return fault;
  // When no fault is injected, the result of RunModal is passed back unchanged.
  return RunModal(name, resourceId, style, init, userData);
}

// A bad reference gives null after a breach, which the caller cannot tell apart from a dialog that
// was opened with null user data.
void* HOSTAPI GetUserData(DlgDialogRef ref) {
  SIM_NOTE(kDialogSuite, "GetUserData");
  LiveDialog* dialog = CheckDialog(ref, kDialogSuite, "GetUserData");
  return dialog ? dialog->userData : nullptr;
}

void HOSTAPI SetBoundsRect(DlgDialogRef ref, const HostIntRect* bounds) {
  SIM_NOTE(kDialogSuite, "SetBoundsRect");
  // The dialog is checked before the rectangle, so a bad dialog passed with a null rectangle
  // records only the dialog breach.
  LiveDialog* dialog = CheckDialog(ref, kDialogSuite, "SetBoundsRect");
  if (dialog == nullptr) return;
  if (bounds == nullptr) return ReportBreach("null argument", kDialogSuite, "SetBoundsRect");
  dialog->bounds = *bounds;
  // This records that the module placed the dialog itself.
  dialog->positionSet = true;
}

void HOSTAPI GetBoundsRect(DlgDialogRef ref, HostIntRect* bounds) {
  SIM_NOTE(kDialogSuite, "GetBoundsRect");
  LiveDialog* dialog = CheckDialog(ref, kDialogSuite, "GetBoundsRect");
  // The output is checked even when the dialog is bad, so that a bad dialog still yields an
  // all-zero rectangle rather than leaving the output unwritten.
  if (bounds == nullptr) return ReportBreach("null argument", kDialogSuite, "GetBoundsRect");
  *bounds = dialog ? dialog->bounds : HostIntRect{0, 0, 0, 0};
}

void HOSTAPI Size(DlgDialogRef ref, int32_t width, int32_t height) {
  SIM_NOTE(kDialogSuite, "Size");
  LiveDialog* dialog = CheckDialog(ref, kDialogSuite, "Size");
  if (dialog == nullptr) return;
  // Left and top stay fixed while right and bottom move. The sums are taken in 64 bits so that
  // left plus width cannot overflow before Coordinate converts the result. For example, left 10
  // and width 200 give right 210.
  dialog->bounds.right = Coordinate(int64_t(dialog->bounds.left) + width);
  dialog->bounds.bottom = Coordinate(int64_t(dialog->bounds.top) + height);
}

DlgItemRef HOSTAPI GetItem(DlgDialogRef ref, int32_t itemId) {
  SIM_NOTE(kDialogSuite, "GetItem");
  LiveDialog* dialog = CheckDialog(ref, kDialogSuite, "GetItem");
  if (dialog == nullptr) return nullptr;
  LiveItem* item = FindItem(dialog, itemId);
  if (item == nullptr) {
    // The context names the id and the dialog, for example "GetItem 7 in " followed by the
    // dialog's name.
    Host().suites.RecordBreach("dialog item does not exist",
                               "GetItem " + std::to_string(itemId) + " in " + dialog->name);
    return nullptr;
  }
  return Ref(item);
}

DlgItemRef HOSTAPI CreateItemInDialog(DlgDialogRef ref, int32_t itemId, const char* itemType,
                                      const HostIntRect* bounds, DlgInitProc init, void*) {
  SIM_NOTE(kDialogSuite, "CreateItem");
  LiveDialog* dialog = CheckDialog(ref, kDialogSuite, "CreateItem");
  if (dialog == nullptr) return nullptr;
  // The trailing user-data argument is ignored.
  if (itemType == nullptr || bounds == nullptr) {
    ReportBreach("null argument", kDialogSuite, "CreateItem");
    return nullptr;
  }
  // Only these six item types can be created. Types are compared by string content, so a caller's
  // own copy of a type name is accepted.
  static const char* const kKnownTypes[] = {
      kDlgSpinEditType,       kDlgPopupListType,         kDlgTextCheckBoxType,
      kDlgTextPushButtonType, kDlgPicturePushButtonType, kDlgTextStaticType,
  };
  bool known = false;
  // Once a type matches, the short-circuit skips the remaining comparisons.
  for (const char* type : kKnownTypes) known = known || std::string(type) == itemType;
  if (!known) {
    Host().suites.RecordBreach("unknown item type", std::string("CreateItem ") + itemType);
    return nullptr;
  }
  // A duplicate id is recorded, but the item is still created, so two items can share the id.
  if (FindItem(dialog, itemId) != nullptr) {
    Host().suites.RecordBreach("duplicate dialog item",
                               "CreateItem " + std::to_string(itemId) + " in " + dialog->name);
  }
  LiveItem* item = CreateItem(dialog, itemId, itemType, *bounds);
  // The init procedure receives the dialog reference, not the item. It runs after the item exists,
  // so it can reach the new item through GetItem.
  if (init != nullptr) init(ref);
  return Ref(item);
}

// ---- ADM Item Suite ----

// Traces an item operation and finds its live item, null when the reference is bad.
LiveItem* ItemFor(DlgItemRef ref, const char* operation) {
  // The call is traced before the reference is checked, so calls with bad references still appear
  // in the trace.
  SIM_NOTE(kItemSuite, operation);
  return CheckItem(ref, kItemSuite, operation);
}

void HOSTAPI SetNotifyProc(DlgItemRef ref, DlgNotifyProc proc) {
  LiveItem* item = ItemFor(ref, "SetNotifyProc");
  if (item == nullptr) return;
  // A null procedure is stored as given.
  item->notify = proc;
}

void HOSTAPI DefaultNotifyItem(DlgItemRef ref, DlgNotifierRef notifier) {
  LiveItem* item = ItemFor(ref, "DefaultNotify");
  if (item == nullptr) return;
  // The notifier reference is read as the address of a LiveNotifier without any liveness check.
  DefaultNotify(item, reinterpret_cast<const LiveNotifier*>(notifier));
}

void HOSTAPI SendNotify(DlgItemRef ref, const char* notifierType) {
  LiveItem* item = ItemFor(ref, "SendNotify");
  if (item == nullptr) return;
  // The notifier lives on the stack for this call only, so a notify procedure must not keep its
  // reference. A null type becomes the empty string.
  LiveNotifier notifier;
  notifier.type = notifierType ? notifierType : "";
  Notify(item, &notifier);
}

void HOSTAPI SetTrackProc(DlgItemRef ref, DlgTrackProc proc) {
  LiveItem* item = ItemFor(ref, "SetTrackProc");
  if (item == nullptr) return;
  item->tracker = proc;
}

// The tracker argument is ignored, and a bad item yields 0.
int32_t HOSTAPI DefaultTrackItem(DlgItemRef ref, DlgTrackerRef) {
  LiveItem* item = ItemFor(ref, "DefaultTrack");
  if (item == nullptr) return 0;
  return DefaultTrack(item);
}

DlgDialogRef HOSTAPI GetDialog(DlgItemRef ref) {
  LiveItem* item = ItemFor(ref, "GetDialog");
  if (item == nullptr) return nullptr;
  return Ref(item->dialog);
}

DlgListRef HOSTAPI GetList(DlgItemRef ref) {
  LiveItem* item = ItemFor(ref, "GetList");
  if (item == nullptr) return nullptr;
  // Only popup-list items expose a list. Any other item yields null without a breach.
  return item->IsPopupList() ? Ref(&item->list) : nullptr;
}

void HOSTAPI Show(DlgItemRef ref, int32_t show) {
  LiveItem* item = ItemFor(ref, "Show");
  if (item == nullptr) return;
  // Any nonzero value counts as true, here and in Enable and the boolean setters.
  item->visible = show != 0;
}

void HOSTAPI Enable(DlgItemRef ref, int32_t enable) {
  LiveItem* item = ItemFor(ref, "Enable");
  if (item == nullptr) return;
  item->enabled = enable != 0;
}

void HOSTAPI SetFont(DlgItemRef ref, int32_t font) {
  LiveItem* item = ItemFor(ref, "SetFont");
  if (item == nullptr) return;
  item->font = font;
}

void HOSTAPI SetText(DlgItemRef ref, const char* text) {
  LiveItem* item = ItemFor(ref, "SetText");
  if (item == nullptr) return;
  if (text == nullptr) return ReportBreach("null argument", kItemSuite, "SetText");
  if (item->IsSpinEdit()) {
    // A spin edit shows a number: the text is read as one and limited.
    char* end = nullptr;
    // strtod reads the longest leading number. For example, "12.5pt" sets 12.5, while "abc"
    // consumes nothing, so the value stays as it was. In both cases the item's text field is left
    // untouched.
    double value = std::strtod(text, &end);
    if (end != text) SetValue(item, value);
    return;
  }
  item->text = text;
}

void HOSTAPI SetUnits(DlgItemRef ref, int32_t units) {
  LiveItem* item = ItemFor(ref, "SetUnits");
  if (item == nullptr) return;
  item->units = units;
}

void HOSTAPI SetPrecision(DlgItemRef ref, int32_t decimals) {
  LiveItem* item = ItemFor(ref, "SetPrecision");
  if (item == nullptr) return;
  item->decimals = decimals;
}

void HOSTAPI SetBooleanValue(DlgItemRef ref, int32_t value) {
  LiveItem* item = ItemFor(ref, "SetBooleanValue");
  if (item == nullptr) return;
  item->ticked = value != 0;
}

int32_t HOSTAPI GetBooleanValue(DlgItemRef ref) {
  LiveItem* item = ItemFor(ref, "GetBooleanValue");
  if (item == nullptr) return 0;
  return item->ticked ? 1 : 0;
}

void HOSTAPI SetIntValue(DlgItemRef ref, int32_t value) {
  LiveItem* item = ItemFor(ref, "SetIntValue");
  if (item == nullptr) return;
  // Check boxes take the integer as their tick state. Every other item stores it as a number
  // through SetValue.
  if (item->IsCheckBox()) {
    item->ticked = value != 0;
  } else {
    SetValue(item, value);
  }
}

int32_t HOSTAPI GetIntValue(DlgItemRef ref) {
  LiveItem* item = ItemFor(ref, "GetIntValue");
  if (item == nullptr) return 0;
  if (item->IsCheckBox()) return item->ticked ? 1 : 0;
  // lround rounds halves away from zero, so 2.5 gives 3 and -2.5 gives -3.
  return int32_t(std::lround(item->value));
}

void HOSTAPI SetFloatValue(DlgItemRef ref, HostReal value) {
  LiveItem* item = ItemFor(ref, "SetFloatValue");
  if (item == nullptr) return;
  // Unlike SetIntValue, this passes every item type, check boxes included, to SetValue.
  SetValue(item, value);
}

HostReal HOSTAPI GetFloatValue(DlgItemRef ref) {
  LiveItem* item = ItemFor(ref, "GetFloatValue");
  if (item == nullptr) return 0;
  return item->value;
}

void HOSTAPI SetMinIntValue(DlgItemRef ref, int32_t value) {
  LiveItem* item = ItemFor(ref, "SetMinIntValue");
  if (item == nullptr) return;
  // Each of the four range setters changes one end of the range and passes the other end as it is
  // stored.
  SetRange(item, value, item->maximum);
}

void HOSTAPI SetMaxIntValue(DlgItemRef ref, int32_t value) {
  LiveItem* item = ItemFor(ref, "SetMaxIntValue");
  if (item == nullptr) return;
  SetRange(item, item->minimum, value);
}

void HOSTAPI SetMinFloatValue(DlgItemRef ref, HostReal value) {
  LiveItem* item = ItemFor(ref, "SetMinFloatValue");
  if (item == nullptr) return;
  SetRange(item, value, item->maximum);
}

void HOSTAPI SetMaxFloatValue(DlgItemRef ref, HostReal value) {
  LiveItem* item = ItemFor(ref, "SetMaxFloatValue");
  if (item == nullptr) return;
  SetRange(item, item->minimum, value);
}

// ---- ADM List Suite ----

DlgEntryRef HOSTAPI InsertEntry(DlgListRef list, int32_t index) {
  SIM_NOTE(kListSuite, "InsertEntry");
  LiveItem* item = CheckList(list, kListSuite, "InsertEntry");
  if (item == nullptr) return nullptr;
  // An index equal to the size appends. For example, with 3 entries any index from 0 to 3 is
  // accepted, and 3 appends.
  if (index < 0 || size_t(index) > item->entries.size()) {
    Host().suites.RecordBreach(
        "list index out of range",
        "InsertEntry " + std::to_string(index) + " in item " + std::to_string(item->id));
    return nullptr;
  }
  auto entry = std::make_unique<LiveEntry>();
  entry->owner = item;
  // The raw pointer is taken before the move, because moving the unique_ptr empties it. The item's
  // entries vector owns the entry from then on.
  LiveEntry* inserted = entry.get();
  item->entries.insert(item->entries.begin() + index, std::move(entry));
  // Registering the entry here is what lets CheckEntry accept its reference.
  State().liveEntries.insert(inserted);
  return Ref(inserted);
}

DlgEntryRef HOSTAPI IndexEntry(DlgListRef list, int32_t index) {
  SIM_NOTE(kListSuite, "IndexEntry");
  LiveItem* item = CheckList(list, kListSuite, "IndexEntry");
  // Unlike InsertEntry, a bad index here returns null without recording a breach.
  if (item == nullptr || index < 0 || size_t(index) >= item->entries.size()) return nullptr;
  return Ref(item->entries[size_t(index)].get());
}

DlgEntryRef HOSTAPI GetActiveEntry(DlgListRef list) {
  SIM_NOTE(kListSuite, "GetActiveEntry");
  LiveItem* item = CheckList(list, kListSuite, "GetActiveEntry");
  // Yields null when the list has no active entry.
  return item && item->active ? Ref(item->active) : nullptr;
}

// ---- ADM Entry Suite ----

void HOSTAPI SetEntryID(DlgEntryRef ref, int32_t id) {
  SIM_NOTE(kEntrySuite, "SetID");
  if (LiveEntry* entry = CheckEntry(ref, kEntrySuite, "SetID")) entry->id = id;
}

int32_t HOSTAPI GetEntryID(DlgEntryRef ref) {
  SIM_NOTE(kEntrySuite, "GetID");
  LiveEntry* entry = CheckEntry(ref, kEntrySuite, "GetID");
  return entry ? entry->id : 0;
}

void HOSTAPI SelectEntryOf(DlgEntryRef ref, int32_t select) {
  SIM_NOTE(kEntrySuite, "Select");
  LiveEntry* entry = CheckEntry(ref, kEntrySuite, "Select");
  if (entry == nullptr) return;
  // Deselecting clears the active entry only when it is this entry. Deselecting any other entry
  // changes nothing.
  if (select != 0) {
    SelectEntry(entry);
  } else if (entry->owner->active == entry) {
    entry->owner->active = nullptr;
  }
}

void HOSTAPI SetEntryText(DlgEntryRef ref, const char* text) {
  SIM_NOTE(kEntrySuite, "SetText");
  LiveEntry* entry = CheckEntry(ref, kEntrySuite, "SetText");
  if (entry == nullptr) return;
  if (text == nullptr) return ReportBreach("null argument", kEntrySuite, "SetText");
  entry->text = text;
}

// ---- ADM Tracker Suite ----

// The tracker asked for, or with a null reference the event in progress.
LiveTracker* TrackerOf(DlgTrackerRef ref, const char* suite, const char* operation) {
  // Trackers in progress form a stack, and a null reference takes the innermost one, at the back.
  const auto& tracking = State().tracking;
  if (ref == nullptr) {
    if (!tracking.empty()) return tracking.back();
    ReportBreach("no tracking in progress", suite, operation);
    return nullptr;
  }
  for (LiveTracker* tracker : tracking) {
    if (Ref(tracker) == ref) return tracker;
  }
  ReportBreach("tracker not alive", suite, operation);
  return nullptr;
}

void HOSTAPI GetPoint(DlgTrackerRef ref, HostIntPoint* point) {
  SIM_NOTE(kTrackerSuite, "GetPoint");
  LiveTracker* tracker = TrackerOf(ref, kTrackerSuite, "GetPoint");
  // As in GetBoundsRect, the output is checked even for a bad tracker, which then yields the point
  // (0, 0).
  if (point == nullptr) return ReportBreach("null argument", kTrackerSuite, "GetPoint");
  *point = tracker ? tracker->point : HostIntPoint{0, 0};
}

uint32_t HOSTAPI GetModifiers(DlgTrackerRef ref) {
  SIM_NOTE(kTrackerSuite, "GetModifiers");
  LiveTracker* tracker = TrackerOf(ref, kTrackerSuite, "GetModifiers");
  // A bad tracker yields no modifiers.
  return tracker ? tracker->modifiers : 0;
}

// ---- ADM Notifier Suite and ADM Icon Suite ----

int32_t HOSTAPI IsNotifierType(DlgNotifierRef ref, const char* type) {
  SIM_NOTE(kDlgNotifierSuiteName, "IsNotifierType");
  // A null notifier or a null type counts as no match, after a breach.
  if (ref == nullptr || type == nullptr) {
    ReportBreach("null argument", kDlgNotifierSuiteName, "IsNotifierType");
    return 0;
  }
  return reinterpret_cast<const LiveNotifier*>(ref)->type == type ? 1 : 0;
}

void HOSTAPI GetIconSize(DlgIconRef, int32_t* width, int32_t* height) {
  SIM_NOTE(kDlgIconSuiteName, "GetSize");
  // The host has no icons of its own; every icon is empty.
  if (width) *width = 0;
  if (height) *height = 0;
}

// Aggregate initialisation is positional, so the function order in each table must follow the
// field order of its suite struct.
const DlgDialogSuite kDialogTable = {Modal, GetUserData, SetBoundsRect,     GetBoundsRect,
                                     Size,  GetItem,     CreateItemInDialog};
const DlgItemSuite kItemTable = {
    SetNotifyProc,    DefaultNotifyItem, SendNotify,      SetTrackProc,
    DefaultTrackItem, GetDialog,         GetList,         Show,
    Enable,           SetFont,           SetText,         SetUnits,
    SetPrecision,     SetBooleanValue,   GetBooleanValue, SetIntValue,
    GetIntValue,      SetFloatValue,     GetFloatValue,   SetMinIntValue,
    SetMaxIntValue,   SetMinFloatValue,  SetMaxFloatValue};
const DlgListSuite kListTable = {InsertEntry, IndexEntry, GetActiveEntry};
const DlgEntrySuite kEntryTable = {SetEntryID, GetEntryID, SelectEntryOf, SetEntryText};
const DlgTrackerSuite kTrackerTable = {GetPoint, GetModifiers};
const DlgNotifierSuite kNotifierTable = {IsNotifierType};
const DlgIconSuite kIconTable = {GetIconSize};

}  // namespace

// Each table is published under its suite's name and version.
void PublishDialogSuites(SuiteRegistry& registry) {
  registry.Publish(kDlgDialogSuiteName, kDlgDialogSuiteVersion, &kDialogTable);
  registry.Publish(kDlgItemSuiteName, kDlgItemSuiteVersion, &kItemTable);
  registry.Publish(kDlgListSuiteName, kDlgListSuiteVersion, &kListTable);
  registry.Publish(kDlgEntrySuiteName, kDlgEntrySuiteVersion, &kEntryTable);
  registry.Publish(kDlgTrackerSuiteName, kDlgTrackerSuiteVersion, &kTrackerTable);
  registry.Publish(kDlgNotifierSuiteName, kDlgNotifierSuiteVersion, &kNotifierTable);
  registry.Publish(kDlgIconSuiteName, kDlgIconSuiteVersion, &kIconTable);
}

}  // namespace simhost
