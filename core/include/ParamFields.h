// The parameter record's 49 fields as one table: for each field its type and place in
// the record, its first-use value, the dialog control that edits it with that control's
// page, range and decimals, what "Reset" and "Tumble" write into it, and its place in
// the orders in which the dialog writes the controls (ShowRecord) and reads them back
// (ControlNotify). Everything that treats fields alike reads this table, so a field's
// facts are changed in its one row.
#pragma once

#include <cstddef>
#include <cstdint>

#include "MeshParams.h"

enum class FieldType : uint8_t { kFloat, kInt32, kFlag };

// The kind of dialog control that edits a field.
enum class ControlKind : uint8_t { kNone, kSpinEdit, kCheckBox, kPopupList };

// The dialog's pages; the value is the one `page` holds.
enum DialogPage : int32_t {
  kAllPages = 0,  // a control shown on every page
  kColorsPage = 1,
  kPointsPage,
  kSizePage,
  kXtraPage,
  kSettingsPage,
};
constexpr int32_t kPageCount = 5;

// Which resets write a field: the presets' reset writes every field "Tumble" resets, and
// more.
enum class ResetBy : uint8_t { kNothing, kPreset, kPresetAndTumble };

struct ParamField {
  const char* name;
  FieldType type;
  size_t offset;
  float MeshParams::*real;       // float fields, else null
  int32_t MeshParams::*integer;  // int32 and flag fields, else null
  bool hasFirstUse;              // fields without one start at 0 and are written before read
  double firstUse;
  int32_t control;  // the item that edits the field, 0 for none
  ControlKind kind;
  int32_t page;
  double minimum, maximum;  // the range a spin edit enforces; a list's is its entries
  int32_t decimals;         // shown by a spin edit
  ResetBy resetBy;
  double resetValue;
  int32_t showPlace;  // 1, 2, ... in the order ShowRecord writes the controls; 0: not written
  int32_t copyPlace;  // 1, 2, ... in the order ControlNotify reads them; 0: not read
};

constexpr size_t kParamFieldCount = 49;
// The table, in record order.
extern const ParamField kParamFields[kParamFieldCount];

// The field an item edits, or null for an item bound to no field.
const ParamField* FieldOfControl(int32_t item);

// A field's value widened to double, and a value stored in the field's own type (reals
// rounded to single precision, integers cut toward zero).
double FieldValue(const MeshParams& record, const ParamField& field);
void SetFieldValue(MeshParams* record, const ParamField& field, double value);

// The fields that have a place in one of the dialog's orders (&ParamField::showPlace or
// &ParamField::copyPlace), in that order.
struct FieldOrder {
  const ParamField* fields[kParamFieldCount];
  size_t count;
};
FieldOrder FieldsInOrder(int32_t ParamField::*place);

// Writes the reset values of the fields that the presets, or "Tumble", reset.
void ResetForPreset(MeshParams* record);
void ResetForTumble(MeshParams* record);
