/*
 * Describes each field of MeshParams in one table row: its name, type, byte offset and member
 * pointer, first-use value, dialog control with page, range and decimals, how resets treat it, and
 * its places in two orders. Compile-time checks prove that the rows follow the record exactly and
 * that each order numbers its controlled fields 1 to N. SetDefaultMeshParams applies the first-use
 * values. FieldOfControl maps a dialog item back to its row, FieldValue and SetFieldValue convert
 * through double, FieldsInOrder lists fields by a place column, and the two reset functions
 * restore the reset values.
 */
#include "ParamFields.h"

#include <cstring>

namespace {

// Columns of a row, in order: name, type and place in the record; first-use value;
// control, page, range and decimals; reset; places in ShowRecord's and ControlNotify's
// orders. A row's macros name the field once and check its type against the record.
#define REAL(name) #name, FieldType::kFloat, offsetof(MeshParams, name), &MeshParams::name, nullptr
#define INT(name) #name, FieldType::kInt32, offsetof(MeshParams, name), nullptr, &MeshParams::name
// FLAG differs from INT only in its FieldType; both store through the int32_t pointer.
#define FLAG(name) #name, FieldType::kFlag, offsetof(MeshParams, name), nullptr, &MeshParams::name
#define FIRST(value) true, value
// NO_FIRST rows keep the zero that SetDefaultMeshParams writes over the whole record before it
// applies the first-use values.
#define NO_FIRST false, 0
// The minimum and maximum bound the control's value; isolateNodeI, for example, takes -1 to 500
// with no decimals.
#define SPIN(item, page, minimum, maximum, decimals) \
  item, ControlKind::kSpinEdit, page, minimum, maximum, decimals
// A check box always has the range 0 to 1 and no decimals.
#define CHECK(item, page) item, ControlKind::kCheckBox, page, 0, 1, 0
// A popup list carries no range here: its minimum, maximum and decimals are all 0.
#define LIST(item, page) item, ControlKind::kPopupList, page, 0, 0, 0
// Item 0 with kind kNone: FieldOfControl never returns such a row, and IsOrder fails if one holds
// a place, so these rows must also be UNSHOWN.
#define NO_CONTROL 0, ControlKind::kNone, kAllPages, 0, 0, 0
// PRESET rows are restored only by ResetForPreset, TUMBLE rows by both ResetForPreset and
// ResetForTumble, and KEPT rows by neither, whatever value follows.
#define PRESET(value) ResetBy::kPreset, value
#define TUMBLE(value) ResetBy::kPresetAndTumble, value
#define KEPT ResetBy::kNothing, 0
// Place 0 in both orders keeps a field out of FieldsInOrder's lists.
#define UNSHOWN 0, 0

constexpr int32_t kColors = kColorsPage, kPoints = kPointsPage, kSize = kSizePage,
                  kXtra = kXtraPage, kSettings = kSettingsPage, kAll = kAllPages;

}  // namespace

// clang-format off
constexpr ParamField kParamFields[kParamFieldCount] = {
    {REAL(interpolation),     FIRST(100), SPIN(16, kPoints, -100, 200, 2),   TUMBLE(100), 26, 23},
    {REAL(channel1),          FIRST(45),  SPIN(4, kColors, -400, 400, 2),    TUMBLE(45),  16, 16},
    {REAL(channel2),          FIRST(0),   SPIN(5, kColors, -400, 400, 2),    TUMBLE(0),   17, 17},
    {REAL(channel3),          FIRST(0),   SPIN(6, kColors, -400, 400, 2),    TUMBLE(0),   18, 18},
    {REAL(channel4),          FIRST(0),   SPIN(7, kColors, -400, 400, 2),    TUMBLE(0),   19, 19},
    {REAL(jitterX),           FIRST(0),   SPIN(8, kPoints, -600, 600, 2),    TUMBLE(0),   21, 21},
    {REAL(jitterY),           FIRST(0),   SPIN(9, kPoints, -600, 600, 2),    TUMBLE(0),   22, 22},
    {REAL(scaleX),            FIRST(100), SPIN(10, kSize, -600, 600, 2),     PRESET(100), 23, 24},
    {REAL(scaleY),            FIRST(100), SPIN(11, kSize, -600, 600, 2),     PRESET(100), 24, 25},
    {REAL(angle),             FIRST(0),   SPIN(12, kSize, -360, 360, 2),     PRESET(0),   28, 28},
    {REAL(brightness),        FIRST(100), SPIN(13, kColors, -600, 600, 2),   PRESET(100), 20, 20},
    {REAL(moveX),             FIRST(0),   SPIN(14, kSize, -1600, 1600, 2),   PRESET(0),   25, 26},
    {REAL(moveY),             FIRST(0),   SPIN(15, kSize, -1600, 1600, 2),   PRESET(0),   27, 27},
    {REAL(colorNodeFactorI),  FIRST(100), SPIN(17, kColors, -600, 600, 2),   PRESET(100), 29, 29},
    {REAL(colorNodeFactorJ),  FIRST(100), SPIN(18, kColors, -600, 600, 2),   PRESET(100), 30, 30},
    {REAL(pointNodeFactorI),  FIRST(100), SPIN(19, kPoints, -600, 600, 2),   PRESET(100), 31, 31},
    {REAL(pointNodeFactorJ),  FIRST(100), SPIN(20, kPoints, -600, 600, 2),   PRESET(100), 32, 32},
    {FLAG(swapNode),          FIRST(0),   CHECK(41, kSettings),              PRESET(0),   13, 13},
    {FLAG(wrap),              FIRST(0),   CHECK(30, kSettings),              PRESET(0),    2,  2},
    {FLAG(randomColors),      FIRST(0),   CHECK(31, kSettings),              PRESET(0),    3,  3},
    {FLAG(randomAngle),       FIRST(0),   CHECK(34, kSettings),              PRESET(0),    6,  6},
    {FLAG(randomScale),       FIRST(0),   CHECK(35, kSettings),              PRESET(0),    7,  7},
    {INT(interpolationTarget),FIRST(0),   LIST(65, kPoints),                 TUMBLE(0),   39, 39},
    {INT(preset),             FIRST(0),   LIST(64, kAll),                    KEPT,        UNSHOWN},
    {INT(page),               FIRST(1),   NO_CONTROL,                        KEPT,        UNSHOWN},
    {INT(colorMode),          FIRST(1),   LIST(60, kColors),                 TUMBLE(1),   35, 35},
    {INT(colorOperation),     FIRST(0),   LIST(61, kColors),                 TUMBLE(0),   37, 38},
    {INT(pointMode),          FIRST(0),   LIST(62, kPoints),                 TUMBLE(0),   38, 37},
    {INT(tangentMode),        FIRST(0),   LIST(63, kPoints),                 TUMBLE(0),   36, 36},
    {INT(isolateNodeI),       FIRST(-1),  SPIN(21, kXtra, -1, 500, 0),       PRESET(-1),  33, 33},
    {INT(isolateNodeJ),       FIRST(-1),  SPIN(22, kXtra, -1, 500, 0),       PRESET(-1),  34, 34},
    {FLAG(randomOpacity),     FIRST(0),   CHECK(32, kSettings),              PRESET(0),    4,  4},
    {FLAG(randomBlend),       FIRST(0),   CHECK(33, kSettings),              PRESET(0),    5,  5},
    {FLAG(randomShift),       FIRST(0),   CHECK(36, kSettings),              PRESET(0),    8,  8},
    {FLAG(randomApplyColor1), FIRST(0),   CHECK(37, kSettings),              PRESET(0),    9,  9},
    {FLAG(randomApplyColor2), FIRST(0),   CHECK(38, kSettings),              PRESET(0),   10, 10},
    {FLAG(randomApplyJitter1),FIRST(0),   CHECK(39, kSettings),              PRESET(0),   11, 11},
    {FLAG(randomApplyJitter2),FIRST(0),   CHECK(40, kSettings),              PRESET(0),   12, 12},
    {FLAG(randomColorCombo),  FIRST(0),   CHECK(42, kSettings),              PRESET(0),   14, 14},
    {FLAG(randomJitterCombos),FIRST(0),   CHECK(43, kSettings),              PRESET(0),   15, 15},
    {REAL(viewZoom),          FIRST(100), SPIN(23, kAll, 1, 500, 2),         KEPT,        UNSHOWN},
    {FLAG(preview),           FIRST(1),   CHECK(3, kAll),                    PRESET(1),    1,  1},
    {FLAG(fromGo),            NO_FIRST,   NO_CONTROL,                        KEPT,        UNSHOWN},
    {FLAG(previewShown),      FIRST(0),   NO_CONTROL,                        KEPT,        UNSHOWN},
    {INT(dialogLeft),         NO_FIRST,   NO_CONTROL,                        KEPT,        UNSHOWN},
    {INT(dialogTop),          NO_FIRST,   NO_CONTROL,                        KEPT,        UNSHOWN},
    {INT(dialogRight),        NO_FIRST,   NO_CONTROL,                        KEPT,        UNSHOWN},
    {INT(dialogBottom),       NO_FIRST,   NO_CONTROL,                        KEPT,        UNSHOWN},
    {FLAG(dialogBoundsValid), FIRST(0),   NO_CONTROL,                        KEPT,        UNSHOWN},
};
// clang-format on

#undef REAL
#undef INT
#undef FLAG
#undef FIRST
#undef NO_FIRST
#undef SPIN
#undef CHECK
#undef LIST
#undef NO_CONTROL
#undef PRESET
#undef TUMBLE
#undef KEPT
#undef UNSHOWN

namespace {

// The rows follow the record field by field, with no gap and none left out.
constexpr bool InRecordOrder() {
  // Every field is 4 bytes, a float or an int32_t, so row n must sit at offset 4 n: row 5,
  // jitterX, sits at 20. A row left out or swapped shifts the offsets, and rows zero-filled
  // because kParamFieldCount exceeds the rows written have offset 0 and fail too.
  for (size_t n = 0; n < kParamFieldCount; ++n) {
    if (kParamFields[n].offset != 4 * n) return false;
  }
  // The size check catches a field added to the record but not to the table: 49 rows times 4 bytes
  // make the 196 bytes.
  return 4 * kParamFieldCount == sizeof(MeshParams);
}
static_assert(InRecordOrder(), "one row per field, in record order");

// The places of an order are 1 to N, each taken once, and only by fields with a control.
constexpr bool IsOrder(int32_t ParamField::*place) {
  // The first pass counts the fields that hold a place and fails on any of them without a control.
  // The second requires each of 1 to count to have exactly one holder, so the nonzero places form
  // 1 to N with no gap, duplicate or negative value. In the table 39 fields hold places, numbered
  // 1 to 39.
  int32_t count = 0;
  for (const ParamField& field : kParamFields) {
    if (field.*place == 0) continue;
    if (field.kind == ControlKind::kNone) return false;
    ++count;
  }
  for (int32_t n = 1; n <= count; ++n) {
    int32_t holders = 0;
    for (const ParamField& field : kParamFields) holders += field.*place == n ? 1 : 0;
    if (holders != 1) return false;
  }
  return true;
}
// The two orders differ in places: interpolation is 26th in ShowRecord's order but 23rd in
// ControlNotify's, and colorOperation and pointMode swap 37 and 38.
static_assert(IsOrder(&ParamField::showPlace), "ShowRecord's order");
static_assert(IsOrder(&ParamField::copyPlace), "ControlNotify's order");

// With tumbleOnly true, only TUMBLE rows go back to their reset value, so interpolation returns to
// 100 while scaleX keeps its value. With false, PRESET rows are reset as well. KEPT rows, such as
// preset, page and the dialog rectangle, are never touched.
void ResetFields(MeshParams* record, bool tumbleOnly) {
  for (const ParamField& field : kParamFields) {
    if (field.resetBy == ResetBy::kPresetAndTumble ||
        (field.resetBy == ResetBy::kPreset && !tumbleOnly)) {
      SetFieldValue(record, field, field.resetValue);
    }
  }
}

}  // namespace

// Returns the first row whose control item is item and that has a control, or nullptr. Item 0
// matches no row, since only rows without a control use it.
const ParamField* FieldOfControl(int32_t item) {
  for (const ParamField& field : kParamFields) {
    if (field.control == item && field.kind != ControlKind::kNone) return &field;
  }
  return nullptr;
}

// Both float and int32_t convert to double exactly, so the value returned is the stored one.
double FieldValue(const MeshParams& record, const ParamField& field) {
  return field.real != nullptr ? double(record.*field.real) : double(record.*field.integer);
}

// Real fields round to the nearest float; integer fields truncate toward zero, so 2.7 stores 2 and
// -1.5 stores -1.
void SetFieldValue(MeshParams* record, const ParamField& field, double value) {
  if (field.real != nullptr) {
    record->*field.real = static_cast<float>(value);
  } else {
    record->*field.integer = static_cast<int32_t>(value);
  }
}

FieldOrder FieldsInOrder(int32_t ParamField::*place) {
  // One pass over the table: each place is held by the last field that names it, and the
  // order ends before the first place that no field holds.
  const ParamField* holders[kParamFieldCount] = {};
  // Places outside 1 to kParamFieldCount, including 0, are skipped, so unshown fields never enter
  // a list.
  for (const ParamField& field : kParamFields) {
    const int32_t n = field.*place;
    if (n >= 1 && n <= int32_t(kParamFieldCount)) holders[n - 1] = &field;
  }
  FieldOrder order{};
  // For showPlace and copyPlace, IsOrder has proven the places gap-free, so both lists hold all 39
  // placed fields. A column whose places skipped 5 would give a list of 4.
  while (order.count < kParamFieldCount && holders[order.count] != nullptr) {
    order.fields[order.count] = holders[order.count];
    ++order.count;
  }
  return order;
}

void ResetForPreset(MeshParams* record) { ResetFields(record, false); }

void ResetForTumble(MeshParams* record) { ResetFields(record, true); }
