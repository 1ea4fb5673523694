/*
 * Holds the parameter record's fixed layout and a per-process cache of what the module's dialog
 * shows. The cache is filled by Learn from ReadModuleDialog: first-use values come from the
 * first-use record, ranges and decimals from the controls, and entries from the popup lists. Every
 * learned accessor goes through Known(), which learns from FindModule("") when LearnRecordFrom has
 * not run. LearnRecordFrom replaces the cache when the path changes, and that invalidates any
 * pointer or c_str taken from the old tables. The parsing helpers turn user text into checked
 * field values and throw ToolError with messages that name the field and its page.
 */
#include "RecordFields.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>

#include "FilterRun.h"
#include "ModuleDialog.h"
#include "ToolError.h"
#include "simhost/Text.h"

namespace quibtool {
namespace {

using FT = FieldType;
using FG = FieldGroup;

// In record order; names, offsets and types are checked against the module's own
// declaration of the record by a test. What the dialog shows is learned (Learned()).
const std::vector<RecordField> kLayout = {
    {"interpolation", 0, FT::kFloat, FG::kUserSetting, 16, true, "percent"},
    {"channel1", 4, FT::kFloat, FG::kUserSetting, 4, true, ""},
    {"channel2", 8, FT::kFloat, FG::kUserSetting, 5, true, ""},
    {"channel3", 12, FT::kFloat, FG::kUserSetting, 6, true, ""},
    {"channel4", 16, FT::kFloat, FG::kUserSetting, 7, true, ""},
    {"jitterX", 20, FT::kFloat, FG::kUserSetting, 8, true, "points"},
    {"jitterY", 24, FT::kFloat, FG::kUserSetting, 9, true, "points"},
    {"scaleX", 28, FT::kFloat, FG::kUserSetting, 10, true, "percent"},
    {"scaleY", 32, FT::kFloat, FG::kUserSetting, 11, true, "percent"},
    {"angle", 36, FT::kFloat, FG::kUserSetting, 12, true, "degrees"},
    {"brightness", 40, FT::kFloat, FG::kUserSetting, 13, true, "percent"},
    {"moveX", 44, FT::kFloat, FG::kUserSetting, 14, true, "points"},
    {"moveY", 48, FT::kFloat, FG::kUserSetting, 15, true, "points"},
    {"colorNodeFactorI", 52, FT::kFloat, FG::kUserSetting, 17, true, "percent"},
    {"colorNodeFactorJ", 56, FT::kFloat, FG::kUserSetting, 18, true, "percent"},
    {"pointNodeFactorI", 60, FT::kFloat, FG::kUserSetting, 19, true, "percent"},
    {"pointNodeFactorJ", 64, FT::kFloat, FG::kUserSetting, 20, true, "percent"},
    {"swapNode", 68, FT::kFlag, FG::kUserSetting, 41, true, ""},
    {"wrap", 72, FT::kFlag, FG::kUserSetting, 30, true, ""},
    {"randomColors", 76, FT::kFlag, FG::kUserSetting, 31, true, ""},
    {"randomAngle", 80, FT::kFlag, FG::kUserSetting, 34, true, ""},
    {"randomScale", 84, FT::kFlag, FG::kUserSetting, 35, true, ""},
    {"interpolationTarget", 88, FT::kInt32, FG::kUserSetting, 65, true, ""},
    {"preset", 92, FT::kInt32, FG::kDialogState, 64, true, ""},
    {"page", 96, FT::kInt32, FG::kDialogState, 0, true, ""},
    {"colorMode", 100, FT::kInt32, FG::kUserSetting, 60, true, ""},
    {"colorOperation", 104, FT::kInt32, FG::kUserSetting, 61, true, ""},
    {"pointMode", 108, FT::kInt32, FG::kUserSetting, 62, true, ""},
    {"tangentMode", 112, FT::kInt32, FG::kUserSetting, 63, true, ""},
    {"isolateNodeI", 116, FT::kInt32, FG::kUserSetting, 21, true, ""},
    {"isolateNodeJ", 120, FT::kInt32, FG::kUserSetting, 22, true, ""},
    {"randomOpacity", 124, FT::kFlag, FG::kUserSetting, 32, true, ""},
    {"randomBlend", 128, FT::kFlag, FG::kUserSetting, 33, true, ""},
    {"randomShift", 132, FT::kFlag, FG::kUserSetting, 36, true, ""},
    {"randomApplyColor1", 136, FT::kFlag, FG::kUserSetting, 37, true, ""},
    {"randomApplyColor2", 140, FT::kFlag, FG::kUserSetting, 38, true, ""},
    {"randomApplyJitter1", 144, FT::kFlag, FG::kUserSetting, 39, true, ""},
    {"randomApplyJitter2", 148, FT::kFlag, FG::kUserSetting, 40, true, ""},
    {"randomColorCombo", 152, FT::kFlag, FG::kUserSetting, 42, true, ""},
    {"randomJitterCombos", 156, FT::kFlag, FG::kUserSetting, 43, true, ""},
    {"viewZoom", 160, FT::kFloat, FG::kUserSetting, 23, true, "percent"},
    {"preview", 164, FT::kFlag, FG::kUserSetting, 3, true, ""},
    {"fromGo", 168, FT::kFlag, FG::kRunState, 0, false, ""},
    {"previewShown", 172, FT::kFlag, FG::kRunState, 0, true, ""},
    {"dialogLeft", 176, FT::kInt32, FG::kDialogState, 0, false, ""},
    {"dialogTop", 180, FT::kInt32, FG::kDialogState, 0, false, ""},
    {"dialogRight", 184, FT::kInt32, FG::kDialogState, 0, false, ""},
    {"dialogBottom", 188, FT::kInt32, FG::kDialogState, 0, false, ""},
    {"dialogBoundsValid", 192, FT::kFlag, FG::kDialogState, 0, true, ""},
};

// What the module's dialog shows, read once per process.
struct Learned {
  // These are copies of the kLayout rows in the same order, with their learned values filled in.
  std::vector<RecordField> fields;
  std::vector<PopupList> lists;  // in record order; the preset list is among them
  RecordBytes firstUse;
  std::vector<std::pair<int32_t, int32_t>> itemPages;  // item, page (0: every page)
  std::vector<std::string> pageNames;                  // the labels of pages 1, 2, ...
  std::string modulePath;                              // learned from
};

// Four cases set a field's range. A control found in the dialog gives its own range. A flag
// without a control gets 0 to 1. The field "page" gets 1 to the page count, for example 1 to 5.
// Any other field gets the full int32 range, and its minimum and maximum stay 0 when there is no
// control.
Learned Learn(const std::string& modulePath) {
  const ModuleDialog dialog = ReadModuleDialog(modulePath);
  Learned learned;
  learned.modulePath = modulePath;
  learned.firstUse = dialog.firstUse;
  learned.itemPages = dialog.itemPages;
  for (const DialogPage& page : dialog.pages) learned.pageNames.push_back(page.name);
  for (const RecordField& row : kLayout) {
    RecordField field = row;
    // This reads 4 bytes at the row's offset, so the first-use record must reach offset + 4.
    field.defaultValue = GetField(dialog.firstUse, row);
    if (const DialogControl* control = row.control ? dialog.Control(row.name) : nullptr) {
      field.minimum = control->minimum;
      field.maximum = control->maximum;
      field.decimals = control->decimals;
      // Lists are gathered in record order, and only for controls that are popup lists.
      if (control->kind == ControlKind::kList)
        learned.lists.push_back({row.control, row.name, control->entries});
    } else if (row.type == FieldType::kFlag) {
      field.maximum = 1;
    } else if (std::string(row.name) == "page") {
      field.minimum = 1;  // the pages the dialog turns to
      field.maximum = double(dialog.pages.size());
    } else {
      field.minimum = INT32_MIN;
      field.maximum = INT32_MAX;
    }
    learned.fields.push_back(field);
  }
  return learned;
}

std::optional<Learned>& Store() {
  // The optional stays empty until the first Learn. Assigning a new value destroys the old tables.
  static std::optional<Learned> learned;
  return learned;
}

const Learned& Known() {
  if (!Store()) Store() = Learn(FindModule(""));
  return *Store();
}

using simhost::Lower;
using simhost::Trim;

// A whole-string number, or nothing.
std::optional<double> ParseNumber(const std::string& text) {
  // A single leading '+' is skipped because from_chars rejects it. The whole trimmed text must be
  // consumed: "12" gives 12, "+1.5" gives 1.5, and "12px" or "" give nothing. Values out of the
  // double range fail through ec.
  std::string trimmed = Trim(text);
  if (trimmed.empty()) return std::nullopt;
  double value = 0;
  const char* first = trimmed.data();
  if (*first == '+') ++first;
  auto [end, ec] = std::from_chars(first, trimmed.data() + trimmed.size(), value);
  if (ec != std::errc() || end != trimmed.data() + trimmed.size()) return std::nullopt;
  return value;
}

// An entry of a list by its text without the leading blank, exact first, then by case.
std::optional<int32_t> FindEntry(const PopupList& list, const std::string& name) {
  // Both sides are trimmed. An exact match on any entry beats a case-insensitive one, and within
  // each pass the lowest index wins.
  std::string wanted = Trim(name);
  for (size_t n = 0; n < list.entries.size(); ++n)
    if (Trim(list.entries[n]) == wanted) return int32_t(n);
  for (size_t n = 0; n < list.entries.size(); ++n)
    if (Lower(Trim(list.entries[n])) == Lower(wanted)) return int32_t(n);
  return std::nullopt;
}

}  // namespace

const std::vector<RecordField>& RecordFields() { return Known().fields; }

const std::vector<RecordField>& RecordLayout() { return kLayout; }

void LearnRecordFrom(const std::string& modulePath) {
  // With the same path the call does nothing, so pointers into the tables stay valid.
  if (!Store() || Store()->modulePath != modulePath) Store() = Learn(modulePath);
}

int32_t PageOfControl(int32_t item) {
  // The result is 0 when no pair has this item.
  for (const auto& [id, page] : Known().itemPages)
    if (id == item) return page;
  return 0;
}

// The search runs over the learned table, so the pointer stays valid until the cache is relearned.
const RecordField* FindField(const std::string& name) {
  for (const RecordField& field : RecordFields())
    if (name == field.name) return &field;
  return nullptr;
}

const char* FieldTypeName(FieldType type) {
  switch (type) {
    case FieldType::kFloat:
      return "float";
    case FieldType::kInt32:
      return "int32";
    case FieldType::kFlag:
      return "flag";
  }
  return "?";
}

const std::vector<PopupList>& PopupLists() { return Known().lists; }
// The preset field's control is expected to be learned as a popup list.
const PopupList& PresetList() { return *ListOfField("preset"); }

const PopupList* ListOfField(const std::string& field) {
  for (const PopupList& list : PopupLists())
    if (field == list.field) return &list;
  return nullptr;
}

std::optional<int32_t> FindPreset(const std::string& nameOrNumber) {
  const PopupList& presets = PresetList();
  // Numeric text never falls back to a name search. "2" with five presets gives 2, while "2.5",
  // "-1" and "5" give nothing.
  if (std::optional<double> number = ParseNumber(nameOrNumber)) {
    if (*number >= 0 && *number < double(presets.entries.size()) && *number == std::trunc(*number))
      return int32_t(*number);
    return std::nullopt;
  }
  return FindEntry(presets, nameOrNumber);
}

RecordBytes DefaultRecord() { return Known().firstUse; }

// The 4 bytes are copied in native byte order. Floats are widened to double, and int32 and flag
// fields are read as int32.
double GetField(const RecordBytes& record, const RecordField& field) {
  if (field.type == FieldType::kFloat) {
    float value;
    std::memcpy(&value, record.data() + field.offset, 4);
    return value;
  }
  int32_t value;
  std::memcpy(&value, record.data() + field.offset, 4);
  return value;
}

void SetField(RecordBytes& record, const RecordField& field, double value) {
  if (field.type == FieldType::kFloat) {
    float stored = float(value);
    std::memcpy(record.data() + field.offset, &stored, 4);
  } else {
    // The value is cut toward zero, so -1.7 is stored as -1.
    int32_t stored = int32_t(std::trunc(value));
    std::memcpy(record.data() + field.offset, &stored, 4);
  }
}

std::string FormatFieldValue(const RecordField& field, double value) {
  // Non-float fields are printed as integers. Floats are printed as the shortest text that reads
  // back as the same float, so 0.1 prints as "0.1", not with the extra digits of its double.
  if (field.type != FieldType::kFloat) return std::to_string(int64_t(value));
  char text[32];
  auto [end, ec] = std::to_chars(text, text + sizeof text, float(value));
  (void)ec;
  return std::string(text, end);
}

namespace {
std::string RangeText(const RecordField& field) {
  // For example "0 to 100" for a field ranging 0 to 100.
  return FormatFieldValue(field, field.minimum) + " to " + FormatFieldValue(field, field.maximum);
}
}  // namespace

namespace {

// Switch words a user may type, with the value each stands for.
struct SwitchWord {
  const char* word;
  double value;
};
// The order of the words here is also the order in which error messages list them.
const SwitchWord kSwitchWords[] = {{"on", 1},  {"off", 0}, {"true", 1}, {"false", 0},
                                   {"yes", 1}, {"no", 0},  {"1", 1},    {"0", 0}};

// "field jitterX (page Points)": how messages name a field.
std::string FieldLabel(const RecordField& field) {
  std::string label = std::string("field ") + field.name;
  // The page part is added only for a nonzero page, so a field on no page reads "field fromGo".
  if (int32_t page = PageOfControl(field.control))
    label += std::string(" (page ") + PageName(page) + ")";
  return label;
}

[[noreturn]] void FailValue(const RecordField& field, const std::string& problem) {
  throw ToolError(kExitBadSettings, FieldLabel(field) + ": " + problem);
}

}  // namespace

const char* PageName(int32_t page) {
  const std::vector<std::string>& names = Known().pageNames;
  // Pages are numbered from 1. The returned pointer lives as long as the cached Learned.
  return page >= 1 && page <= int32_t(names.size()) ? names[size_t(page - 1)].c_str() : "";
}

double ParseFieldValue(const RecordField& field, const std::string& text) {
  // Flags accept only the words in kSwitchWords, so "2" fails. The loop collects the word list for
  // the message only when no word matches.
  if (field.type == FieldType::kFlag) {
    std::string word = Lower(Trim(text)), words;
    for (const SwitchWord& known : kSwitchWords) {
      if (word == known.word) return known.value;
      words += std::string(words.empty() ? "" : ", ") + known.word;
    }
    FailValue(field, "\"" + text + "\" is not a switch value (" + words + ")");
  }
  // Numbers are tried first, so "2" for a list field is taken as an index and range-checked below.
  // Text that matches an entry returns its index without that check.
  std::optional<double> value = ParseNumber(text);
  if (!value) {
    if (const PopupList* list = ListOfField(field.name)) {
      if (std::optional<int32_t> entry = FindEntry(*list, text)) return *entry;
      std::string entries;
      for (size_t n = 0; n < list->entries.size(); ++n)
        entries += (n ? ", " : "") + std::to_string(n) + " " + Trim(list->entries[n]);
      FailValue(field, "\"" + text + "\" is not an entry of its list (" + entries + ")");
    }
    FailValue(field, "\"" + text + "\" is not a number");
  }
  // This rejects "inf" and "nan", which from_chars accepts.
  if (!std::isfinite(*value)) FailValue(field, text + " is not a finite number");
  // Int32 and flag-typed values must be whole, so "3.5" is refused for an int32 field.
  if (field.type != FieldType::kFloat && *value != std::trunc(*value))
    FailValue(field, text + " is not a whole number");
  // Both bounds are inclusive.
  if (*value < field.minimum || *value > field.maximum)
    FailValue(field, text + " is outside its range " + RangeText(field));
  return *value;
}

}  // namespace quibtool
