// The parameter record as the tests build and compare it: its fields by name, the
// first-use record written out once (so that the module's own defaults are checked
// against it, not against themselves), and the bytes the host keeps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "MeshParams.h"

namespace quibtest {

struct FieldInfo {
  const char* name;
  size_t offset;
  bool real;
};

// The record's 49 fields in record order, from the module's own declaration.
inline const std::vector<FieldInfo>& RecordFieldsOfModule() {
#define QUIB_FIELD(name, real) \
  { #name, offsetof(MeshParams, name), real }
  static const std::vector<FieldInfo> fields = {
      QUIB_FIELD(interpolation, true),
      QUIB_FIELD(channel1, true),
      QUIB_FIELD(channel2, true),
      QUIB_FIELD(channel3, true),
      QUIB_FIELD(channel4, true),
      QUIB_FIELD(jitterX, true),
      QUIB_FIELD(jitterY, true),
      QUIB_FIELD(scaleX, true),
      QUIB_FIELD(scaleY, true),
      QUIB_FIELD(angle, true),
      QUIB_FIELD(brightness, true),
      QUIB_FIELD(moveX, true),
      QUIB_FIELD(moveY, true),
      QUIB_FIELD(colorNodeFactorI, true),
      QUIB_FIELD(colorNodeFactorJ, true),
      QUIB_FIELD(pointNodeFactorI, true),
      QUIB_FIELD(pointNodeFactorJ, true),
      QUIB_FIELD(swapNode, false),
      QUIB_FIELD(wrap, false),
      QUIB_FIELD(randomColors, false),
      QUIB_FIELD(randomAngle, false),
      QUIB_FIELD(randomScale, false),
      QUIB_FIELD(interpolationTarget, false),
      QUIB_FIELD(preset, false),
      QUIB_FIELD(page, false),
      QUIB_FIELD(colorMode, false),
      QUIB_FIELD(colorOperation, false),
      QUIB_FIELD(pointMode, false),
      QUIB_FIELD(tangentMode, false),
      QUIB_FIELD(isolateNodeI, false),
      QUIB_FIELD(isolateNodeJ, false),
      QUIB_FIELD(randomOpacity, false),
      QUIB_FIELD(randomBlend, false),
      QUIB_FIELD(randomShift, false),
      QUIB_FIELD(randomApplyColor1, false),
      QUIB_FIELD(randomApplyColor2, false),
      QUIB_FIELD(randomApplyJitter1, false),
      QUIB_FIELD(randomApplyJitter2, false),
      QUIB_FIELD(randomColorCombo, false),
      QUIB_FIELD(randomJitterCombos, false),
      QUIB_FIELD(viewZoom, true),
      QUIB_FIELD(preview, false),
      QUIB_FIELD(fromGo, false),
      QUIB_FIELD(previewShown, false),
      QUIB_FIELD(dialogLeft, false),
      QUIB_FIELD(dialogTop, false),
      QUIB_FIELD(dialogRight, false),
      QUIB_FIELD(dialogBottom, false),
      QUIB_FIELD(dialogBoundsValid, false),
  };
#undef QUIB_FIELD
  return fields;
}

// The record a first use makes, written out here.
inline MeshParams FirstUseRecord() {
  MeshParams p;
  std::memset(&p, 0, sizeof p);
  p.interpolation = 100;
  p.channel1 = 45;
  p.scaleX = p.scaleY = 100;
  p.brightness = 100;
  p.colorNodeFactorI = p.colorNodeFactorJ = p.pointNodeFactorI = p.pointNodeFactorJ = 100;
  p.page = 1;
  p.colorMode = 1;
  p.isolateNodeI = p.isolateNodeJ = -1;
  p.viewZoom = 100;
  p.preview = 1;
  return p;
}

inline std::vector<uint8_t> Bytes(const MeshParams& p) {
  const uint8_t* raw = reinterpret_cast<const uint8_t*>(&p);
  return std::vector<uint8_t>(raw, raw + sizeof p);
}

}  // namespace quibtest
