// What the benchmarks and the profile runs share: the presets, a started host with one
// selected mesh, and the dialog scripts of a preview and a pad drag.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "MeshParams.h"
#include "RecordSupport.h"
#include "simhost/SimHost.h"

namespace quibbench {

// Presets that move points and tangents, by number: 0 "jitter", 1 "tangents", 2 "centre".
constexpr int kPresets = 3;
const char* PresetName(int preset);
// -1 when the name is none of PresetName's.
int FindPreset(const std::string& name);
// The first-use record with the preset's modes (quibtest::Bytes gives its bytes).
MeshParams PresetRecord(int preset);

// Loads the module (QUIB_MODULE, else the one this build made), starts it and adds one
// selected mesh of n x n patches over the page. Returns "" or the problem.
std::string StartHost(simhost::SimHost& host, int32_t n);
inline int64_t Vertices(int32_t n) { return int64_t(n + 1) * (n + 1); }

// The record of a dialog that opens on the "Points" page with "Preview" ticked.
MeshParams PreviewRecord(int preset);
// `events` changes of the horizontal jitter, each one preview, then "OK".
std::vector<simhost::DialogAction> PreviewScript(int events);
// A drag of `events` tracking events across the jitter pad, then "OK".
std::vector<simhost::DialogAction> DragScript(int events);

}  // namespace quibbench
