// The filter's 196-byte parameter record as the tool sees it. The tool keeps the record's
// layout (each field's name, offset and type, who edits it, the item number of its
// control) and learns the rest from the module itself: the first-use values, the range
// and decimals each control enforces, the page it is on and the entries of the popup
// lists are read once per process by opening the module's parameter dialog in the
// simulated host (ModuleDialog), so they live in one place, the module. The tool is a
// client of the simulated host and reads and writes the record only through this table.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quibtool {

constexpr size_t kRecordSize = 196;

enum class FieldType { kFloat, kInt32, kFlag };

// Who edits a field: the user through a control, the dialog itself, or the run.
enum class FieldGroup { kUserSetting, kDialogState, kRunState };

struct RecordField {
  // The layout, kept by the tool.
  const char* name;
  uint32_t offset;
  FieldType type;
  FieldGroup group;
  int32_t control;   // the dialog item that edits the field, or 0
  bool hasDefault;   // false for the fields written before they are read
  const char* unit;  // for the tables the tool prints
  // Learned from the module: the first-use value, and the range the control enforces
  // (a list's is its entries; a field without a control keeps the range of its type).
  double defaultValue = 0;
  double minimum = 0;
  double maximum = 0;
  int32_t decimals = 0;
};

// Learns what the module's dialog shows, once per module: a command calls it with the
// module it runs before it makes a host of its own (the simulated host allows one at a
// time) and before it keeps pointers to fields. Throws ToolError when the module cannot
// be loaded or shows no parameter dialog.
void LearnRecordFrom(const std::string& modulePath);
// The table with what the module shows; learned from FindModule("") when no module was
// learned from yet.
const std::vector<RecordField>& RecordFields();
// The record's layout alone, without asking the module.
const std::vector<RecordField>& RecordLayout();
// The dialog page (1 Colors ... 5 Settings) an item is on, 0 for the items shown on
// every page and for items the dialog does not have.
int32_t PageOfControl(int32_t item);
// The name of a page as its label shows it (1 "Colors" ... 5 "Settings"); "" for any
// other number.
const char* PageName(int32_t page);
// The button that shows a page.
constexpr int32_t PageButton(int32_t page) { return 129 + page; }
const RecordField* FindField(const std::string& name);
const char* FieldTypeName(FieldType type);

// A popup list of the dialog: its item, the field it sets and its entries in order.
struct PopupList {
  int32_t item;
  const char* field;
  std::vector<std::string> entries;  // each text begins with one blank, as shown
};

const std::vector<PopupList>& PopupLists();
const PopupList& PresetList();
// The list of a list-valued field, or null.
const PopupList* ListOfField(const std::string& field);

// A preset by its number or by its text without the leading blank (case-sensitive
// first, then ignoring case). Empty when there is no such preset.
std::optional<int32_t> FindPreset(const std::string& nameOrNumber);

using RecordBytes = std::vector<uint8_t>;

// The record a first use makes, as the module made it.
RecordBytes DefaultRecord();
double GetField(const RecordBytes& record, const RecordField& field);
// Stores the value in the field's type (floats rounded to single precision, integers
// cut toward zero). The caller checks the range.
void SetField(RecordBytes& record, const RecordField& field, double value);

// Parses a value for the field: a number; for switches on/off/true/false/yes/no/1/0; for
// list fields also an entry's text. Checks the control's range. Throws ToolError naming
// the field, its page and what it takes.
double ParseFieldValue(const RecordField& field, const std::string& text);

// Formats a field value as the table shows it: floats with the shortest exact text.
std::string FormatFieldValue(const RecordField& field, double value);

}  // namespace quibtool
