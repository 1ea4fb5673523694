// The presets of list 64: each writes the reset values of the record's field table,
// then its own values.
#include <cstddef>
#include <iterator>

#include "MeshDialog.h"

namespace {

struct PresetValue {
  int32_t preset;
  size_t offset;  // of the field in the record
  double value;
};

#define SET(preset, field, value) \
  { preset, offsetof(MeshParams, field), value }

// clang-format off
const PresetValue kPresetValues[] = {
    SET(1, channel1, 60), SET(1, channel2, 60),                           // Horizontal lines
    SET(2, colorMode, 2), SET(2, channel1, 60), SET(2, channel2, 60),     // Vertical lines
    SET(3, interpolation, 50), SET(3, jitterX, 10), SET(3, jitterY, 10),  // Minor jitter to center
    SET(4, interpolation, 50),                                            // Straight interpolation
    SET(5, tangentMode, 11), SET(5, jitterY, 100),                        // Wave jitter
    SET(6, colorMode, 0), SET(6, colorOperation, 3),                      // Randomized color
    SET(7, colorMode, 19), SET(7, colorOperation, 3),                     // Color grid
    SET(8, randomApplyColor1, 1), SET(8, channel1, 50), SET(8, channel2, 50),
    SET(8, channel3, 50),                                                 // Pulsed
    SET(9, angle, 45), SET(9, interpolation, 50),                         // Rotated
    SET(10, colorMode, 0), SET(10, colorOperation, 1), SET(10, channel1, 255),
    SET(10, channel2, 255), SET(10, channel3, 255),                       // Invert
    SET(11, pointMode, 16), SET(11, tangentMode, 12), SET(11, jitterX, 10),  // Zoom
    SET(12, pointMode, 15), SET(12, jitterX, 10), SET(12, jitterY, 10),   // Seawaves
    SET(13, pointMode, 7), SET(13, tangentMode, 13), SET(13, jitterX, 10),
    SET(13, jitterY, 10),                                                 // Starfighter
    SET(14, colorMode, 23), SET(14, channel1, 100), SET(14, channel2, 100),  // Gradient1
    SET(15, colorMode, 13), SET(15, channel1, 100), SET(15, channel2, 100),  // Pieces
    SET(16, colorOperation, 5), SET(16, channel1, 10), SET(16, channel2, 10), SET(16, wrap, 1),
    SET(16, randomColors, 1),                                             // Block1
    SET(17, colorOperation, 5), SET(17, channel1, 23), SET(17, channel2, 10), SET(17, wrap, 1),
    SET(17, randomColors, 1),                                             // Block2
    SET(18, colorOperation, 6), SET(18, channel1, 100), SET(18, channel2, 70),
    SET(18, channel3, 20), SET(18, colorNodeFactorI, 120),                // Beams
    SET(19, randomColorCombo, 1),                                         // Random color mode
    SET(20, randomJitterCombos, 1), SET(20, jitterX, 20), SET(20, jitterY, 20),  // Random jitter mode
    SET(21, interpolation, 50),                                           // Random jitter mode 1
    SET(22, pointNodeFactorI, 80), SET(22, jitterX, 20), SET(22, jitterY, 20),  // Jitter reduce
};
// clang-format on

#undef SET

// Presets that first take the values of another: "Random color mode" is "Beams" with a
// random colour mode per object, "Random jitter mode 1" is "Random jitter mode" half-way
// to the target.
struct PresetBase {
  int32_t preset, base;
};
const PresetBase kPresetBases[] = {{19, 18}, {21, 20}};

const ParamField* FieldAt(size_t offset) {
  for (const ParamField& field : kParamFields) {
    if (field.offset == offset) return &field;
  }
  return nullptr;
}

void SetPresetValues(MeshParams* record, int32_t preset) {
  for (const PresetBase& base : kPresetBases) {
    if (base.preset == preset) SetPresetValues(record, base.base);
  }
  for (const PresetValue& value : kPresetValues) {
    if (value.preset == preset) SetFieldValue(record, *FieldAt(value.offset), value.value);
  }
}

}  // namespace

void ApplyPreset(MeshParams* record, int32_t preset) {
  ResetForPreset(record);
  SetPresetValues(record, preset);  // " Reset" and values past the list set nothing more
}
