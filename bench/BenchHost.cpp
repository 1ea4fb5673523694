#include "BenchHost.h"

#include <cstdlib>

#include "simhost/DocumentBuilder.h"

namespace quibbench {
namespace {

const char* const kPresetNames[kPresets] = {"jitter", "tangents", "centre"};

constexpr int32_t kJitterX = 8;  // spin edit of the horizontal jitter, "Points" page
constexpr int32_t kJitterPad = 154;
constexpr int32_t kPointsPage = 2;

}  // namespace

const char* PresetName(int preset) { return kPresetNames[preset]; }

int FindPreset(const std::string& name) {
  for (int preset = 0; preset < kPresets; ++preset) {
    if (name == kPresetNames[preset]) return preset;
  }
  return -1;
}

MeshParams PresetRecord(int preset) {
  MeshParams p = quibtest::FirstUseRecord();
  p.channel1 = 30;
  p.jitterX = p.jitterY = 4;
  switch (preset) {
    case 0:  // basic jitter of the anchors, colour tweak
      p.colorMode = 0;
      p.pointMode = 0;
      p.tangentMode = 0;
      break;
    case 1:  // radial shift of opposite tangents, averaged colours
      p.colorMode = 3;
      p.colorOperation = 2;
      p.pointMode = 15;
      p.tangentMode = 8;
      break;
    default:  // anchor and tangents about the fresh centre: two bounds queries a vertex
      p.colorMode = 11;
      p.colorOperation = 5;
      p.pointMode = 7;
      p.tangentMode = 13;
      p.interpolation = 90;
      break;
  }
  return p;
}

std::string StartHost(simhost::SimHost& host, int32_t n) {
  const char* fromEnv = std::getenv("QUIB_MODULE");
  std::string problem = host.LoadModule(fromEnv && *fromEnv ? fromEnv : QUIB_MODULE_PATH);
  if (!problem.empty()) return problem;
  if (host.Startup() != kHostNoErr) return "the module did not start";
  simhost::MeshSpec(n, n)
      .Over({0, 792, 612, 0})
      .Color(simhost::Rgb(0.2f, 0.4f, 0.6f))
      .Add(host.document.doc);
  host.document.doc.view.topLeft = {0, 792};  // the page's top-left corner at 100 %
  return "";
}

MeshParams PreviewRecord(int preset) {
  MeshParams record = PresetRecord(preset);
  record.preview = 1;
  record.page = kPointsPage;
  return record;
}

std::vector<simhost::DialogAction> PreviewScript(int events) {
  std::vector<simhost::DialogAction> actions;
  for (int n = 0; n < events; ++n) actions.push_back(simhost::user::Set(kJitterX, 2 + n % 2));
  actions.push_back(simhost::user::Accept());
  return actions;
}

std::vector<simhost::DialogAction> DragScript(int events) {
  // Across the middle of the page, whose top-left corner is the view's.
  std::vector<HostIntPoint> path;
  for (int n = 0; n < events; ++n) path.push_back(HostIntPoint{200 + 10 * n, 300 + 5 * n});
  std::vector<simhost::DialogAction> actions =
      simhost::user::Drag(kJitterPad, path, kDlgModifierButtonDown);
  actions.push_back(simhost::user::Accept());
  return actions;
}

}  // namespace quibbench
