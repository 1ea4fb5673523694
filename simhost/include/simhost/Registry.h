// The simulated host's suite registry: publishes suites by name and version, counts
// the module's acquisitions, and watches every suite call: it counts calls, fails chosen
// calls on purpose, records every breach of the host contract, and, when asked, keeps a
// trace of the calls in order.
//
// Suites and their operations are known by small ids, handed out the first time a name
// is seen, so that checking a call indexes arrays: the held check is an integer compare,
// the fault check one flag that is clear while no fault is armed (and then a flag of the
// operation), and a trace entry two numbers. The simulated host is single-threaded; so are the ids.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "HostSuites.h"

namespace simhost {

using SuiteId = uint32_t;
using OperationId = uint32_t;
// No operation: never handed out.
constexpr OperationId kNoOperation = ~OperationId(0);

// The id of a suite name, or of an operation of a suite, the same for the whole process.
SuiteId InternSuite(const char* name);
OperationId InternOperation(const char* suite, const char* operation);

// What a registry keeps of one operation.
struct OperationSlot {
  int calls = 0;
  SuiteId suite = 0;
  // Its suite is held and calls need nothing more than counting (no trace kept, no fault
  // armed at all): kept current as those change, so the usual call tests one flag.
  bool usual = false;
};

struct CallSite;
namespace detail {
// The slot of every call site while no registry serves them (or its operation has no
// slot yet): never usual, so such a call goes the full way.
extern OperationSlot unboundSlot;
// The slot of the site whose call the full way checked and now makes again (see
// SuiteRegistry::Admit): the very next call that begins with a hot site's check.
extern const OperationSlot* admittedSlot;
}  // namespace detail

// A call site of an operation: its names, its id once looked up, and the operation's
// slot in the registry that serves the call sites (a plain static of the call site:
// constant, so no guard; later calls only load the slot).
struct CallSite {
  OperationSlot* slot;
  OperationId id;
  const char* suite;
  const char* operation;
};
// Looks the id of a site up and binds the site to the serving registry's slot.
void InternSite(CallSite& site);
inline OperationId SiteOperation(CallSite& site) {
  if (site.id == kNoOperation) InternSite(site);
  return site.id;
}
// The usual call of a site: its slot says it needs nothing but counting.
inline bool UsualCall(CallSite& site) {
  OperationSlot& slot = *site.slot;
  if (__builtin_expect(slot.usual, true)) {
    ++slot.calls;
    return true;
  }
  return false;
}
// The call of a site made again by the full way, already counted and checked: let
// through once.
inline bool AdmittedCall(const CallSite& site) {
  if (detail::admittedSlot != site.slot) return false;
  detail::admittedSlot = nullptr;
  return true;
}
const std::string& SuiteName(SuiteId suite);
SuiteId SuiteOf(OperationId operation);
const std::string& OperationName(OperationId operation);

// Make the n-th call (1-based; 0 = every call) of `operation` in `suite` fail with `code`.
// Only operations that return a result code can be failed this way.
struct Fault {
  std::string suite;
  std::string operation;
  int nthCall = 1;
  HostErr code = kHostBadParameterErr;
};

// One breach of the contract that a conforming module must not commit.
struct Breach {
  std::string kind;    // e.g. "suite not acquired", "handle disposed twice"
  std::string detail;  // what and where
};

// A traced call as kept: the operation's id and the fault code returned instead of
// running the call, or 0.
struct TraceRecord {
  OperationId operation;
  HostErr injected;
};

// A traced call by name.
struct TraceEntry {
  std::string suite;
  std::string operation;
  HostErr injected = 0;
};

class SuiteRegistry {
 public:
  void Publish(const char* name, int32_t version, const void* table);
  // A withheld suite answers "S!Fd" to every acquisition.
  void Withhold(const std::string& name);

  HostErr Acquire(const char* name, int32_t version, const void** suite);
  HostErr Release(const char* name, int32_t version);
  bool IsHeld(const std::string& name) const;
  // Suites the module holds right now, with their acquisition counts, by name.
  std::vector<std::pair<std::string, int>> Held() const;

  // Called first by every suite operation: counts it, records a breach when its suite
  // is not held, traces it when tracing is on, and returns the code to fail it with (0 to
  // run it). Operations that need no acquisition (the basic suite's) pass mustBeHeld =
  // false. The name form is for operations whose suite is known only at the call.
  HostErr Enter(OperationId operation, bool mustBeHeld = true);
  // The same in two halves, for operations the module calls for every vertex, so that the
  // usual call has nothing to come back to. The registry of the live host serves the call
  // sites (ServeCallSites): a site's slot is then this registry's slot of its operation,
  // and UsualCall tests its flag and counts the call; else the operation goes the full
  // way: EnterChecked, then Admit and the operation called again, which AdmittedCall lets
  // through without counting it twice (its flag is clear meanwhile), then Readmit.
  HostErr EnterChecked(OperationId operation, bool mustBeHeld = true);
  void Admit(const CallSite& site);
  void Readmit(OperationId operation) { UpdateUsual(operations_[operation]); }
  HostErr Enter(const char* suite, const char* operation, bool mustBeHeld = true) {
    return Enter(InternOperation(suite, operation), mustBeHeld);
  }
  // How often an operation has been entered.
  int Calls(const std::string& suite, const std::string& operation) const;

  void AddFault(Fault fault);
  void ClearFaults();
  void RecordBreach(std::string kind, std::string detail);

  // The trace is off unless switched on: calls are counted, checked and failed all the
  // same, but not kept.
  void SetTracing(bool on) {
    tracing_ = on;
    UpdateWatching();
  }
  bool Tracing() const { return tracing_; }
  const std::vector<TraceRecord>& TraceRecords() const { return trace_; }
  // The trace by name.
  std::vector<TraceEntry> Trace() const;
  void ClearTrace() { trace_.clear(); }

  const std::vector<Breach>& Breaches() const { return breaches_; }
  void ClearBreaches() { breaches_.clear(); }
  // Calls of suites by the host itself (not the module) are not checked for acquisition.
  void SetHostSide(bool hostSide) { hostSide_ = hostSide; }
  bool HostSide() const { return hostSide_; }

  // Binds every call site to this registry's slots (the live host's registry), or back to
  // the slot that is never usual. A registry that serves them unbinds them when it goes.
  void ServeCallSites(bool serve);
  ~SuiteRegistry();

 private:
  struct SuiteSlot {
    bool published = false;
    bool withheld = false;
    int32_t version = 0;
    const void* table = nullptr;
  };
  struct ArmedFault {
    OperationId operation;
    Fault fault;
  };
  // Makes room for every id handed out so far.
  void Grow();
  friend void InternSite(CallSite& site);
  // Points every call site (or one) at its slot here, or at the unbound slot.
  void BindCallSites();
  void BindCallSite(CallSite& site);
  // Whether calls must take the full path: a trace is kept, or some fault is armed.
  void UpdateWatching();
  void UpdateUsual(OperationSlot& slot) { slot.usual = !watching_ && held_[slot.suite] > 0; }
  void UpdateUsual(SuiteId suite);
  SuiteSlot& Suite(SuiteId suite);
  HostErr InjectedFault(OperationId operation, int count) const;

  std::vector<SuiteSlot> suites_;
  std::vector<int> held_;  // by suite: the module's acquisitions not yet released
  std::vector<OperationSlot> operations_;
  std::vector<std::vector<OperationId>> suiteOperations_;  // by suite: its operations
  OperationId operationCount_ = 0;                         // operations_.size()
  std::vector<uint8_t> armed_;                             // by operation: some fault names it
  std::vector<ArmedFault> faults_;
  std::vector<TraceRecord> trace_;
  bool tracing_ = false;
  bool watching_ = false;
  std::vector<Breach> breaches_;
  bool hostSide_ = false;
};

inline HostErr SuiteRegistry::Enter(OperationId operation, bool mustBeHeld) {
  // The usual call, checked in a few instructions: no trace kept, no fault armed at all,
  // its suite held. Anything else takes the full path.
  if (operation < operationCount_) {
    OperationSlot& slot = operations_[operation];
    if (slot.usual || (!mustBeHeld && !watching_)) {
      ++slot.calls;
      return 0;
    }
  }
  return EnterChecked(operation, mustBeHeld);
}

}  // namespace simhost
