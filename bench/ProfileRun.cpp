// One measured piece of work for callgrind, which counts instructions the same however
// loaded the machine is:
//
//   bench_profile run|preview|drag PRESET N
//
// "run" is one "AI Go" over a selected mesh of N x N patches, after a first one on the
// same mesh, as the benchmark measures it; "preview" is 20 previews
// in the open dialog; "drag" 20 tracking events of a drag over a tracker pad. Collection
// is switched on only around the measured work, so run it under
//   valgrind --tool=callgrind --collect-atstart=no bench_profile ...
// (bench/callgrind.sh does, and prints instructions per vertex). The program prints how
// many vertices each measured event visited and how many events it measured.
#include <valgrind/callgrind.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchHost.h"

namespace {

constexpr int kEvents = 20;

int Usage() {
  std::fprintf(stderr, "usage: bench_profile run|preview|drag jitter|tangents|centre N\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return Usage();
  const std::string kind = argv[1];
  const int preset = quibbench::FindPreset(argv[2]);
  const int32_t n = int32_t(std::atoi(argv[3]));
  if ((kind != "run" && kind != "preview" && kind != "drag") || preset < 0 || n < 1) {
    return Usage();
  }
  simhost::SimHost host;
  if (std::string problem = quibbench::StartHost(host, n); !problem.empty()) {
    std::fprintf(stderr, "bench_profile: %s\n", problem.c_str());
    return 1;
  }
  int events = 1;
  HostErr result = kHostNoErr;
  if (kind == "run") {
    // As in bench_engine: a first Go warms up (each call site learns its operation's id
    // once in a process), then the document is put back and the next Go is measured.
    const simhost::Document original = host.document.doc;
    const std::vector<uint8_t> record = quibtest::Bytes(quibbench::PresetRecord(preset));
    host.SetParameterBytes(record);
    result = host.Send(kCallerFilter, kSelectorGo);
    host.document.doc = original;
    host.SetParameterBytes(record);
    CALLGRIND_TOGGLE_COLLECT;
    if (result == kHostNoErr) result = host.Send(kCallerFilter, kSelectorGo);
    CALLGRIND_TOGGLE_COLLECT;
  } else {
    // The first event warms up; the kEvents after it are measured, from the end of one
    // step to the end of the next.
    events = kEvents;
    host.SetParameterBytes(quibtest::Bytes(quibbench::PreviewRecord(preset)));
    host.dialogs.QueueScript("Quib_Mesh", kind == "drag" ? quibbench::DragScript(kEvents + 1)
                                                         : quibbench::PreviewScript(kEvents + 1));
    host.dialogs.onStep = [](const simhost::DialogRecord&, const simhost::StepRecord& step) {
      if (step.action == 0 || step.action == size_t(kEvents)) CALLGRIND_TOGGLE_COLLECT;
    };
    result = host.Send(kCallerFilter, kSelectorGetParameters);
    host.dialogs.onStep = nullptr;
  }
  if (result != kHostNoErr) {
    std::fprintf(stderr, "bench_profile: the module answered %d\n", int(result));
    return 1;
  }
  host.Shutdown();
  if (!host.suites.Breaches().empty()) {
    std::fprintf(stderr, "bench_profile: the module broke the host contract: %s\n",
                 host.suites.Breaches().front().kind.c_str());
    return 1;
  }
  std::printf("vertices %lld events %d\n", static_cast<long long>(quibbench::Vertices(n)), events);
  return 0;
}
