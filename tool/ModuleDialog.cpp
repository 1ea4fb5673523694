/*
 * Reads the module's parameter dialog by running it in the simulated host. It loads and starts the
 * module and copies the registered filter's names. It then scripts the dialog to press each page
 * button in turn and cancel, and sends the get-parameters call; the record left afterwards is the
 * first-use record. The dialog's recorded steps, one per page press, decide each item's page, or
 * mark it as shown on every page. The controls of the record layout's fields are then built per
 * page, labelled from the page's static texts, and sorted into reading order.
 */
#include "ModuleDialog.h"

#include <algorithm>
#include <cstring>

#include "FilterRun.h"
#include "ToolError.h"
#include "simhost/SimHost.h"

namespace quibtool {
namespace {

constexpr const char* kParameterDialog = "Quib_Mesh";
// Step indexes 0 to 4 stand for pages 1 to 5; the check after the run makes sure there are at
// least this many steps.
constexpr int32_t kPageCount = 5;

bool IsKind(const simhost::ItemRecord& item, const char* kind) { return item.kind == kind; }

// An item that a step does not list counts as hidden on that step.
bool Visible(const simhost::StepRecord& step, int32_t id) {
  for (const simhost::ItemRecord& item : step.items)
    if (item.id == id) return item.visible;
  return false;
}

// Only exactly equal tops count as one row, so a control one unit lower sorts after the whole row.
// The sort is stable, so ties keep layout order.
bool ReadingOrder(const DialogControl& a, const DialogControl& b) {
  if (a.bounds.top != b.bounds.top) return a.bounds.top < b.bounds.top;
  return a.bounds.left < b.bounds.left;
}

// The spans are half-open: a text whose bottom equals a control's top does not overlap it.
bool OverlapsVertically(const HostIntRect& a, const HostIntRect& b) {
  return a.top < b.bottom && b.top < a.bottom;
}

// The label of a control's row: the nearest text of the page to its left on the same
// row, else the nearest heading above it (a text with no control on its own row) when no
// other control stands between them.
std::string RowLabel(const HostIntRect& control, const std::vector<simhost::ItemRecord>& texts,
                     const std::vector<HostIntRect>& others) {
  // The first pass looks for a text on the control's row that ends at or before the control's left
  // edge, and keeps the one with the largest right edge. With texts ending at x 40 and x 90 and a
  // control at x 100, the text ending at 90 wins.
  const simhost::ItemRecord* best = nullptr;
  for (const simhost::ItemRecord& text : texts)
    if (OverlapsVertically(text.bounds, control) && text.bounds.right <= control.left &&
        (!best || text.bounds.right > best->bounds.right))
      best = &text;
  if (best) return best->text;
  // The second pass runs only when no row text was found, so best is null here. Texts that reach
  // below the control's top are skipped.
  for (const simhost::ItemRecord& text : texts) {
    if (text.bounds.bottom > control.top) continue;
    // A text that shares a row with some other control labels that row, so it is not a heading.
    bool rowLabel = std::any_of(others.begin(), others.end(), [&](const HostIntRect& other) {
      return OverlapsVertically(text.bounds, other);
    });
    bool blocked = std::any_of(others.begin(), others.end(), [&](const HostIntRect& other) {
      return other.top >= text.bounds.bottom && other.bottom <= control.top;
    });
    // Among the remaining headings, the lowest one (largest bottom) is the nearest.
    if (!rowLabel && !blocked && (!best || text.bounds.bottom > best->bounds.bottom)) best = &text;
  }
  return best ? best->text : "";
}

// Check boxes become switches ranging 0 to 1 and are labelled with their own text. Popup lists
// range from 0 to the last index, so three entries give 0 to 2. Anything else is a number with the
// item's range, and decimals apply only to float fields.
DialogControl ControlOf(const simhost::ItemRecord& item, const RecordField& field) {
  DialogControl control;
  control.field = &field;
  control.bounds = item.bounds;
  control.value = item.value;
  if (IsKind(item, kDlgTextCheckBoxType)) {
    control.kind = ControlKind::kSwitch;
    control.label = item.text;
    control.maximum = 1;
  } else if (IsKind(item, kDlgPopupListType)) {
    control.kind = ControlKind::kList;
    for (const simhost::EntryRecord& entry : item.entries) control.entries.push_back(entry.text);
    control.maximum = double(control.entries.size()) - 1;
  } else {
    control.kind = ControlKind::kNumber;
    control.minimum = item.minimum;
    control.maximum = item.maximum;
    control.decimals = field.type == FieldType::kFloat ? item.decimals : 0;
  }
  return control;
}

}  // namespace

// Every-page controls are searched first and the first match wins. Each stored control has a
// non-null field because ControlOf sets it.
const DialogControl* ModuleDialog::Control(const std::string& field) const {
  for (const DialogControl& control : everyPage)
    if (field == control.field->name) return &control;
  for (const DialogPage& page : pages)
    for (const DialogControl& control : page.controls)
      if (field == control.field->name) return &control;
  return nullptr;
}

ModuleDialog ReadModuleDialog(const std::string& modulePath) {
  simhost::SimHost host;
  LoadModuleOrThrow(host, modulePath);
  ModuleDialog result;
  host.Startup();
  const simhost::RegisteredFilter* filter = host.ModuleFilter();
  if (!filter) throw ToolError(kExitModule, "the module registered no filter at start-up");
  result.filterName = filter->name;
  result.menuCategory = filter->category;
  result.menuTitle = filter->title;

  // Each press is meant to produce one recorded step. The final cancel closes the dialog without
  // changing the record.
  std::vector<simhost::DialogAction> actions;
  for (int32_t page = 1; page <= kPageCount; ++page)
    actions.push_back(simhost::user::Press(PageButton(page)));
  actions.push_back(simhost::user::Cancel());
  host.dialogs.QueueScript(kParameterDialog, actions);
  host.Send(kCallerFilter, kSelectorGetParameters);
  result.firstUse = host.ParameterBytes();
  // The dialog's record is read only after shutdown.
  host.Shutdown();
  const simhost::DialogRecord* dialog = host.dialogs.LastShown(kParameterDialog);
  // The script must have been consumed completely; a leftover action means a page button did not
  // respond as expected.
  if (!dialog || dialog->steps.size() < size_t(kPageCount) || !dialog->IgnoredActions().empty())
    throw ToolError(kExitModule, "the module did not show its parameter dialog with " +
                                     std::to_string(kPageCount) + " pages");

  // An item counts as on every page when it is visible in each of the five steps.
  auto onEveryPage = [&](int32_t id) {
    for (int32_t page = 0; page < kPageCount; ++page)
      if (!Visible(dialog->steps[page], id)) return false;
    return true;
  };
  for (const simhost::ItemRecord& item : dialog->items) {
    int32_t page = 0;
    // The loop never runs for items shown on every page, so those get 0. Otherwise the last step
    // showing the item sets its page: an item visible on steps 1 and 3 gets page 4. Items never
    // visible stay at 0.
    for (int32_t shown = 0; shown < kPageCount && !onEveryPage(item.id); ++shown)
      if (Visible(dialog->steps[shown], item.id)) page = shown + 1;
    result.itemPages.emplace_back(item.id, page);
  }
  // Fields whose control is 0, or whose item the dialog lacks, are skipped.
  for (const RecordField& field : RecordLayout()) {
    const simhost::ItemRecord* item = field.control ? dialog->Item(field.control) : nullptr;
    if (item && onEveryPage(item->id)) result.everyPage.push_back(ControlOf(*item, field));
  }

  for (int32_t page = 0; page < kPageCount; ++page) {
    const simhost::StepRecord& step = dialog->steps[page];
    DialogPage shown;
    std::vector<simhost::ItemRecord> texts;  // the page's own labels
    std::vector<HostIntRect> others;         // every control of the page
    for (const simhost::ItemRecord& item : step.items) {
      if (!item.visible) continue;
      // This runs before the every-page skip, and when several bold texts are visible, the last
      // one names the page.
      if (IsKind(item, kDlgTextStaticType) && item.font == kDlgFontBold) shown.name = item.text;
      // Every-page items are neither labels nor obstacles for RowLabel.
      if (onEveryPage(item.id)) continue;
      // Only spin edits and popup lists block or define rows; check boxes do not.
      if (IsKind(item, kDlgTextStaticType))
        texts.push_back(item);
      else if (IsKind(item, kDlgSpinEditType) || IsKind(item, kDlgPopupListType))
        others.push_back(item.bounds);
    }
    for (const RecordField& field : RecordLayout()) {
      const simhost::ItemRecord* item = field.control ? dialog->Item(field.control) : nullptr;
      if (!item || !Visible(step, item->id) || onEveryPage(item->id)) continue;
      DialogControl control = ControlOf(*item, field);
      // Switches keep the text of their own check box.
      if (control.kind != ControlKind::kSwitch)
        control.label = RowLabel(item->bounds, texts, others);
      shown.controls.push_back(control);
    }
    std::stable_sort(shown.controls.begin(), shown.controls.end(), ReadingOrder);
    result.pages.push_back(shown);
  }
  return result;
}

}  // namespace quibtool
