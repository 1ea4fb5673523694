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

// A call site of an operation: its names, and its id once looked up (a plain static of
// the call site: constant, so no guard, and later calls only compare the id).
struct CallSite {
  OperationId id;
  const char* suite;
  const char* operation;
};
inline OperationId SiteOperation(CallSite& site) {
  if (site.id == kNoOperation) site.id = InternOperation(site.suite, site.operation);
  return site.id;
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
  // usual call has nothing to come back to. Usual counts the call and answers true when
  // it needs nothing more (no trace kept, no fault armed at all, its suite held); else the
  // operation goes the full way: EnterChecked, then Admit and the operation called again,
  // which Admitted lets through without counting it twice.
  bool Usual(OperationId operation) {
    if (operation < operationCount_) {
      OperationSlot& slot = operations_[operation];
      if (__builtin_expect(slot.usual, true)) {
        ++slot.calls;
        return true;
      }
    }
    return false;
  }
  HostErr EnterChecked(OperationId operation, bool mustBeHeld = true);
  void Admit(OperationId operation) {
    admitted_ = true;
    operations_[operation].usual = false;  // the call again is not usual
  }
  bool Admitted(OperationId operation) {
    if (!admitted_) return false;
    admitted_ = false;
    UpdateUsual(operations_[operation]);
    return true;
  }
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

 private:
  struct SuiteSlot {
    bool published = false;
    bool withheld = false;
    int32_t version = 0;
    const void* table = nullptr;
  };
  // 8 bytes, so that finding the slot of an id is one shift.
  struct OperationSlot {
    int calls = 0;
    SuiteId suite : 31;
    // Its suite is held and calls need nothing more than counting (no trace kept, no
    // fault armed at all): kept current as those change, so the usual call tests one bit.
    SuiteId usual : 1;
  };
  struct ArmedFault {
    OperationId operation;
    Fault fault;
  };
  // Makes room for every id handed out so far.
  void Grow();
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
  bool admitted_ = false;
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
