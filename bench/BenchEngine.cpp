// The module through the simulated host, each beside the floor of a plain loop doing the
// same kind of per-vertex arithmetic over arrays, in vertices per second of CPU time:
//
//   BM_EngineRun/n/preset  one "AI Go" over one selected mesh of n x n patches;
//   BM_PreviewEvent/n/preset  one preview in the open dialog (a changed jitter value:
//       undo, run, redraw), the mean of 20 in one dialog;
//   BM_PadDragEvent/n/preset  one tracking event of a 20-event drag over a tracker pad
//       (each event sets the jitter and previews);
//   BM_PlainLoop/n  the floor.
//
// The run asks the host for the object's bounds once per visited vertex, so it stays
// linear only while the host keeps the bounds current incrementally: the per-vertex
// rate of 300 x 300 should be within 1.2 x of 30 x 30. Every check of the host stays on.
#include <benchmark/benchmark.h>
#include <time.h>

#include <cmath>
#include <string>
#include <vector>

#include "BenchHost.h"

namespace {

using quibbench::Vertices;

constexpr int kEvents = 20;

double CpuSeconds() {
  timespec now;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Starts the host with a mesh of state.range(0) x state.range(0) patches; false after
// skipping the benchmark with the problem.
bool Start(benchmark::State& state, simhost::SimHost& host) {
  std::string problem = quibbench::StartHost(host, int32_t(state.range(0)));
  if (!problem.empty()) state.SkipWithError(problem.c_str());
  return problem.empty();
}

void BM_EngineRun(benchmark::State& state) {
  const int32_t n = int32_t(state.range(0));
  const int preset = int(state.range(1));
  simhost::SimHost host;
  if (!Start(state, host)) return;
  const simhost::Document original = host.document.doc;
  const std::vector<uint8_t> record = quibtest::Bytes(quibbench::PresetRecord(preset));
  for (auto _ : state) {
    state.PauseTiming();
    host.document.doc = original;
    host.SetParameterBytes(record);
    state.ResumeTiming();
    if (host.Send(kCallerFilter, kSelectorGo) != kHostNoErr) {
      state.SkipWithError("the Go message failed");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * Vertices(n));
  state.counters["vertices"] = double(Vertices(n));
  state.SetLabel(quibbench::PresetName(preset));
  host.Shutdown();
}

// One iteration opens the dialog and plays a script of kEvents events after a first one
// that warms up; its time is the mean CPU time of the kEvents events.
void DialogEvents(benchmark::State& state, bool drag) {
  const int32_t n = int32_t(state.range(0));
  const int preset = int(state.range(1));
  simhost::SimHost host;
  if (!Start(state, host)) return;
  const std::vector<uint8_t> record = quibtest::Bytes(quibbench::PreviewRecord(preset));
  const std::vector<simhost::DialogAction> script =
      drag ? quibbench::DragScript(kEvents + 1) : quibbench::PreviewScript(kEvents + 1);
  double stepEnd = 0, eventTime = 0;
  host.dialogs.onStep = [&](const simhost::DialogRecord&, const simhost::StepRecord& step) {
    double now = CpuSeconds();
    if (step.action >= 1 && step.action <= size_t(kEvents)) eventTime += now - stepEnd;
    stepEnd = CpuSeconds();
  };
  // Every iteration starts from the same mesh: the accepted dialog's Go keeps the last
  // preview, and moves that pile up would measure another mesh each time.
  const simhost::Document original = host.document.doc;
  for (auto _ : state) {
    host.document.doc = original;
    host.SetParameterBytes(record);
    host.dialogs.ClearShown();
    host.dialogs.QueueScript("Quib_Mesh", script);
    eventTime = 0;
    if (host.Send(kCallerFilter, kSelectorGetParameters) != kHostNoErr) {
      state.SkipWithError("the dialog failed");
      break;
    }
    state.SetIterationTime(eventTime / kEvents);
    // The accepted dialog's Go keeps the last preview.
    host.Send(kCallerFilter, kSelectorGo);
  }
  state.SetItemsProcessed(state.iterations() * Vertices(n));
  state.counters["vertices"] = double(Vertices(n));
  state.SetLabel(quibbench::PresetName(preset));
  host.dialogs.onStep = nullptr;
  host.Shutdown();
}

void BM_PreviewEvent(benchmark::State& state) { DialogEvents(state, false); }
void BM_PadDragEvent(benchmark::State& state) { DialogEvents(state, true); }

// The floor: colour tweak, basic jitter, move and interpolation of one anchor per vertex
// and the bounds of the moved points, over plain arrays with no host in between.
void BM_PlainLoop(benchmark::State& state) {
  const int32_t n = int32_t(state.range(0));
  const size_t count = size_t(Vertices(n));
  std::vector<float> x(count), y(count), grey(count, 0.5f);
  for (size_t k = 0; k < count; ++k) {
    x[k] = float(k % size_t(n + 1));
    y[k] = float(k / size_t(n + 1));
  }
  uint64_t seed = 1;
  auto draw = [&seed] {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    return float(uint32_t(seed >> 40)) * (1.0f / 16777216.0f);
  };
  for (auto _ : state) {
    float left = INFINITY, right = -INFINITY;
    for (size_t k = 0; k < count; ++k) {
      grey[k] = std::fmin(1.0f, std::fmax(0.0f, float(double(grey[k]) + 0.3)));
      double sx = draw() > 0.5 ? 1 : -1, dx = sx * draw() * 4;
      double sy = draw() > 0.5 ? 1 : -1, dy = sy * draw() * 4;
      const double cx = 306, cy = 396, t = 1;
      x[k] = float(cx + t * ((x[k] + dx) - cx));
      y[k] = float(cy + t * ((y[k] + dy) - cy));
      left = std::fmin(left, x[k]);
      right = std::fmax(right, x[k]);
    }
    benchmark::DoNotOptimize(left);
    benchmark::DoNotOptimize(right);
  }
  state.SetItemsProcessed(state.iterations() * int64_t(count));
}

void EngineSizes(benchmark::internal::Benchmark* b) {
  for (int n : {10, 30, 100, 300})
    for (int preset = 0; preset < quibbench::kPresets; ++preset) b->Args({n, preset});
}

void DialogSizes(benchmark::internal::Benchmark* b) {
  for (int n : {30, 100})
    for (int preset = 0; preset < quibbench::kPresets; ++preset) b->Args({n, preset});
}

BENCHMARK(BM_EngineRun)->Apply(EngineSizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreviewEvent)->Apply(DialogSizes)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PadDragEvent)->Apply(DialogSizes)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainLoop)->Arg(10)->Arg(30)->Arg(100)->Arg(300)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
