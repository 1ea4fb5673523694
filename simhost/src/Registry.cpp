/*
 * Turns suite and operation names into small process-wide ids, held in one static table that every
 * registry shares, with a per-address cache so repeated names skip string hashing. A SuiteRegistry
 * keeps its own slots per id (published tables, hold counts, call counts, armed faults) and grows
 * them on demand when ids outrun them. Interned call sites point at the serving registry's
 * operation slots; Grow rebinds them because the vector may move, and they fall back to the
 * unbound slot when the registry stops serving or is destroyed. EnterChecked counts each call,
 * records a breach when the suite is not held, and returns any injected fault code.
 */
#include "simhost/Registry.h"

#include <algorithm>
#include <deque>
#include <unordered_map>

namespace simhost {

namespace {

// A suite id names the suite, so the same operation name under two suites gets two ids.
struct NamedOperation {
  SuiteId suite;
  std::string name;
};

// A module passes the same few names, from the same places, at every message (each
// suite it acquires and releases), so the ids of names are also kept by where the name
// was: a slot per address, checked against the name itself before it is believed.
struct RecentName {
  const char* suite = nullptr;
  const char* operation = nullptr;  // null for a suite's own id
  uint32_t id = 0;
};
// Cache slots are overwritten on collision, and each hit is rechecked, so a collision costs only a
// slower lookup.
constexpr size_t kRecentNames = 256;
size_t RecentSlot(const char* suite, const char* operation) {
  // Names sit next to each other in a module's memory: mix the addresses' bits well.
  constexpr uint64_t kMix = 0x9E3779B97F4A7C15u;
  // The top eight bits of the final product are already 0 to 255, so the % leaves the value
  // unchanged while kRecentNames is 256.
  const uint64_t key = (uint64_t(reinterpret_cast<uintptr_t>(suite)) * kMix) ^
                       uint64_t(reinterpret_cast<uintptr_t>(operation));
  return size_t((key * kMix) >> 56) % kRecentNames;
}

// Every suite and operation name seen in this process, by id. Deques keep the names
// where they are while more are added.
struct NameTable {
  // A SuiteId is the position of the suite's name in this deque; OperationIds index operations the
  // same way.
  std::deque<std::string> suites;
  std::unordered_map<std::string, SuiteId> suiteIds;
  std::deque<NamedOperation> operations;
  std::unordered_map<std::string, OperationId> operationIds;  // key: suite id, NUL, name
  RecentName recent[kRecentNames];
  std::vector<CallSite*> sites;      // every call site whose id was looked up
  SuiteRegistry* serving = nullptr;  // the registry the sites are bound to
};

// The table is created on the first call, so interning works from any static initialiser
// regardless of initialisation order.
NameTable& Names() {
  static NameTable table;
  return table;
}

std::string OperationKey(SuiteId suite, const std::string& operation) {
  // The NUL separator keeps suite 1 with operation "2x" distinct from suite 12 with operation "x".
  return std::to_string(suite) + '\0' + operation;
}

// The id of a name already seen, without adding it.
bool FindOperation(const std::string& suite, const std::string& operation, OperationId* id) {
  const NameTable& names = Names();
  auto foundSuite = names.suiteIds.find(suite);
  if (foundSuite == names.suiteIds.end()) return false;
  auto found = names.operationIds.find(OperationKey(foundSuite->second, operation));
  if (found == names.operationIds.end()) return false;
  *id = found->second;
  return true;
}

}  // namespace

// Sites point here when no registry serves them or when their id is beyond the serving registry's
// operations.
OperationSlot detail::unboundSlot;
const OperationSlot* detail::admittedSlot = nullptr;

SuiteId InternSuite(const char* name) {
  NameTable& names = Names();
  RecentName& recent = names.recent[RecentSlot(name, nullptr)];
  // The cache hit is believed only if the same address still holds the same text, because a
  // different name may later sit at a remembered address.
  if (recent.suite == name && !recent.operation && names.suites[recent.id] == name) {
    return recent.id;
  }
  // The next index is proposed as the id, but an existing entry keeps its id and nothing is
  // appended.
  auto [at, added] = names.suiteIds.try_emplace(name, SuiteId(names.suites.size()));
  if (added) names.suites.emplace_back(name);
  recent = RecentName{name, nullptr, at->second};
  return at->second;
}

OperationId InternOperation(const char* suite, const char* operation) {
  NameTable& names = Names();
  RecentName& recent = names.recent[RecentSlot(suite, operation)];
  if (recent.suite == suite && recent.operation == operation) {
    const NamedOperation& named = names.operations[recent.id];
    if (named.name == operation && names.suites[named.suite] == suite) return recent.id;
  }
  // On a miss the suite is interned too, which may refresh the suite's own cache slot.
  SuiteId suiteId = InternSuite(suite);
  auto [at, added] = names.operationIds.try_emplace(OperationKey(suiteId, operation),
                                                    OperationId(names.operations.size()));
  if (added) names.operations.push_back(NamedOperation{suiteId, operation});
  recent = RecentName{suite, operation, at->second};
  return at->second;
}

// Each site is recorded for later rebinding and bound at once if some registry is serving.
void InternSite(CallSite& site) {
  NameTable& names = Names();
  site.id = InternOperation(site.suite, site.operation);
  names.sites.push_back(&site);
  if (names.serving) names.serving->BindCallSite(site);
}

// at() throws std::out_of_range for an id that was never interned.
const std::string& SuiteName(SuiteId suite) { return Names().suites.at(suite); }
SuiteId SuiteOf(OperationId operation) { return Names().operations.at(operation).suite; }
const std::string& OperationName(OperationId operation) {
  return Names().operations.at(operation).name;
}

void SuiteRegistry::Grow() {
  const NameTable& names = Names();
  // Never shrinks, and the hold counts and per-suite operation lists are kept the same length.
  suites_.resize(std::max(suites_.size(), names.suites.size()));
  held_.resize(suites_.size());
  suiteOperations_.resize(suites_.size());
  for (size_t id = operations_.size(); id < names.operations.size(); ++id) {
    // New slots start with zero calls and belong to their interned suite; every id from the old
    // size up to the table's size gets one, in id order.
    operations_.push_back(OperationSlot{0, names.operations[id].suite, false});
    suiteOperations_[names.operations[id].suite].push_back(OperationId(id));
    UpdateUsual(operations_.back());
  }
  armed_.resize(operations_.size());
  operationCount_ = OperationId(operations_.size());
  // push_back may have reallocated operations_, so bound sites are re-pointed.
  if (Names().serving == this) BindCallSites();  // the slots may have moved
}

void SuiteRegistry::BindCallSite(CallSite& site) {
  site.slot = site.id < operations_.size() ? &operations_[site.id] : &detail::unboundSlot;
}

void SuiteRegistry::BindCallSites() {
  for (CallSite* site : Names().sites) BindCallSite(*site);
}

// Only one registry serves at a time: serving takes the sites over from whichever served before,
// and stopping does anything only for the registry that is serving.
void SuiteRegistry::ServeCallSites(bool serve) {
  NameTable& names = Names();
  if (serve) {
    names.serving = this;
    BindCallSites();
  } else if (names.serving == this) {
    names.serving = nullptr;
    for (CallSite* site : names.sites) site->slot = &detail::unboundSlot;
  }
}

// Unbinding on destruction keeps sites from pointing into a freed vector.
SuiteRegistry::~SuiteRegistry() { ServeCallSites(false); }

void SuiteRegistry::Admit(const CallSite& site) {
  // Records which slot was admitted, through the site's bound slot.
  operations_[site.id].usual = false;  // the call again is not usual
  detail::admittedSlot = site.slot;
}

SuiteRegistry::SuiteSlot& SuiteRegistry::Suite(SuiteId suite) {
  if (suite >= suites_.size()) Grow();
  return suites_[suite];
}

// Publishing again replaces the version and table, and does not clear a withholding.
void SuiteRegistry::Publish(const char* name, int32_t version, const void* table) {
  SuiteSlot& slot = Suite(InternSuite(name));
  slot.published = true;
  slot.version = version;
  slot.table = table;
}

void SuiteRegistry::Withhold(const std::string& name) {
  Suite(InternSuite(name.c_str())).withheld = true;
}

HostErr SuiteRegistry::Acquire(const char* name, int32_t version, const void** suite) {
  if (suite == nullptr) {
    RecordBreach("null argument", std::string("AcquireSuite without an out pointer for ") + name);
    return kHostBadParameterErr;
  }
  *suite = nullptr;
  SuiteId id = InternSuite(name);
  const SuiteSlot& slot = Suite(id);
  // A withheld suite looks absent even though it is published, and the version must match exactly.
  if (!slot.published || slot.version != version || slot.withheld) return kHostSuiteNotFoundErr;
  *suite = slot.table;
  // The count rises only on success, and the first hold refreshes the suite's operations.
  if (held_[id]++ == 0) UpdateUsual(id);
  return kHostNoErr;
}

HostErr SuiteRegistry::Release(const char* name, int32_t version) {
  SuiteId id = InternSuite(name);
  const SuiteSlot& slot = Suite(id);
  if (!slot.published || slot.version != version) return kHostSuiteNotFoundErr;
  // Releasing more often than acquiring is a breach, and the count stays at zero.
  if (held_[id] == 0) {
    RecordBreach("suite released but not held", name);
    return kHostBadParameterErr;
  }
  if (--held_[id] == 0) UpdateUsual(id);
  return kHostNoErr;
}

void SuiteRegistry::UpdateWatching() {
  // Watching is on while tracing or while any fault is armed, and every slot is refreshed to
  // match.
  watching_ = tracing_ || !faults_.empty();
  for (OperationSlot& slot : operations_) UpdateUsual(slot);
}

void SuiteRegistry::UpdateUsual(SuiteId suite) {
  for (OperationId operation : suiteOperations_[suite]) UpdateUsual(operations_[operation]);
}

bool SuiteRegistry::IsHeld(const std::string& name) const {
  auto found = Names().suiteIds.find(name);
  // A suite interned after the last Grow has no hold count yet, so it reads as not held.
  return found != Names().suiteIds.end() && found->second < held_.size() &&
         held_[found->second] > 0;
}

std::vector<std::pair<std::string, int>> SuiteRegistry::Held() const {
  std::vector<std::pair<std::string, int>> held;
  for (SuiteId id = 0; id < held_.size(); ++id) {
    if (held_[id] > 0) held.emplace_back(SuiteName(id), held_[id]);
  }
  // Sorted by suite name, so the listing does not depend on id order.
  std::sort(held.begin(), held.end());
  return held;
}

HostErr SuiteRegistry::EnterChecked(OperationId operation, bool mustBeHeld) {
  if (operation >= operations_.size()) Grow();
  OperationSlot& slot = operations_[operation];
  // Counted before the fault lookup, so a fault with nthCall 1 fires on the very first call.
  ++slot.calls;
  // Host-side calls are exempt from the hold check.
  if (mustBeHeld && !hostSide_ && held_[slot.suite] == 0) {
    RecordBreach("suite not acquired", SuiteName(slot.suite) + "/" + OperationName(operation));
  }
  // armed_ avoids scanning faults_ on every call to an operation with no fault.
  HostErr injected = armed_[operation] ? InjectedFault(operation, slot.calls) : 0;
  if (tracing_) trace_.push_back(TraceRecord{operation, injected});
  return injected;
}

HostErr SuiteRegistry::InjectedFault(OperationId operation, int count) const {
  // The earliest armed match wins. nthCall 0 fires on every call, while nthCall 3 fires only when
  // the count is exactly 3.
  for (const ArmedFault& armed : faults_) {
    if (armed.operation == operation &&
        (armed.fault.nthCall == 0 || armed.fault.nthCall == count)) {
      return armed.fault.code;
    }
  }
  return 0;
}

int SuiteRegistry::Calls(const std::string& suite, const std::string& operation) const {
  OperationId id = 0;
  // Gives 0 for names never seen, or for operations interned after the last Grow.
  if (!FindOperation(suite, operation, &id) || id >= operations_.size()) return 0;
  return operations_[id].calls;
}

void SuiteRegistry::AddFault(Fault fault) {
  // Interning lets a fault be armed before its operation is ever called, and Grow makes sure
  // armed_ has an entry for it.
  OperationId id = InternOperation(fault.suite.c_str(), fault.operation.c_str());
  if (id >= operations_.size()) Grow();
  armed_[id] = 1;
  faults_.push_back(ArmedFault{id, std::move(fault)});
  UpdateWatching();
}

void SuiteRegistry::ClearFaults() {
  // Only the flags of armed operations are reset, then the list is emptied.
  for (const ArmedFault& armed : faults_) armed_[armed.operation] = 0;
  faults_.clear();
  UpdateWatching();
}

std::vector<TraceEntry> SuiteRegistry::Trace() const {
  std::vector<TraceEntry> entries;
  entries.reserve(trace_.size());
  for (const TraceRecord& record : trace_) {
    // Ids are turned back into names only when the trace is read, so each record stays small.
    entries.push_back(TraceEntry{SuiteName(SuiteOf(record.operation)),
                                 OperationName(record.operation), record.injected});
  }
  return entries;
}

void SuiteRegistry::RecordBreach(std::string kind, std::string detail) {
  // Breaches are only appended here; nothing in this file removes them.
  breaches_.push_back(Breach{std::move(kind), std::move(detail)});
}

}  // namespace simhost
