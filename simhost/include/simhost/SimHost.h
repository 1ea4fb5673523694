// The simulated drawing host: loads a module from its file, publishes every suite the
// module calls over an in-memory document, and sends it messages as the host would.
// One SimHost exists at a time; the suites' C functions reach it through Host().
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "simhost/DialogManager.h"
#include "simhost/DocumentHost.h"
#include "simhost/FilterMenu.h"
#include "simhost/Memory.h"
#include "simhost/Module.h"
#include "simhost/Registry.h"

namespace simhost {

class SimHost {
 public:
  SimHost();
  ~SimHost();
  SimHost(const SimHost&) = delete;
  SimHost& operator=(const SimHost&) = delete;

  // Loads the module file (and, for a native module, the compiled resource file beside
  // it), checks its PiPL and finds its entry point. Returns an empty string or the problem.
  std::string LoadModule(const std::string& path);
  bool ModuleLoaded() const { return module.entry != nullptr; }
  // "SP Access"/"Unload", then the library is really unloaded; Reload loads it again and
  // sends "SP Access"/"Reload" with the globals the host kept. A library that cannot be
  // unloaded or loaded again is recorded as a breach and answered with "PARM"; so is
  // an unload asked for while a message is still inside the module ("PARM", no breach).
  HostErr UnloadModule();
  HostErr ReloadModule();

  // Sends one message. Filter messages carry the registered filter and its parameters.
  // After the outermost message the host checks that the module holds no suite and no
  // vertex reference, and after "Shutdown" that it left no memory allocated.
  HostErr Send(const char* caller, const char* selector);
  HostErr Startup() { return Send(kCallerInterface, kSelectorStartup); }
  HostErr Shutdown() { return Send(kCallerInterface, kSelectorShutdown); }
  // Between a "Startup" (whatever it answered) and the next "Shutdown".
  bool ModuleStarted() const { return started_; }
  // Messages currently inside PluginMain (more than 1 while one is nested).
  int MessageDepth() const { return messageDepth_; }

  // The filter's parameter record that the host keeps between runs (raw bytes).
  bool HasParameters() const;
  std::vector<uint8_t> ParameterBytes() const;
  void SetParameterBytes(const std::vector<uint8_t>& bytes);
  HostMemHandle ParametersHandle() const { return parameters_; }

  // The globals pointer the host holds for the module while it is unloaded.
  void* KeptGlobals() const { return keptGlobals_; }
  // The host's reference for the loaded module, as messages carry it.
  HostPluginRef PluginRef() const;

  // The filter the module registered, or null.
  const RegisteredFilter* ModuleFilter() const;

  SuiteRegistry suites;
  LoadedModule module;
  MemoryService memory;
  FilterMenu filters;
  DocumentHost document;
  DialogManager dialogs;
  // Texts of the ADM Basic Suite's error alerts, in the order they were shown.
  std::vector<std::string> alerts;

 private:
  void AfterOutermostMessage(const char* caller, const char* selector, HostErr result);

  void* keptGlobals_ = nullptr;
  HostMemHandle parameters_ = nullptr;
  int messageDepth_ = 0;
  bool started_ = false;
  // The last outer message was a Get Parameters that answered 0: the Go after it
  // continues the same filter command.
  bool acceptedParameters_ = false;
};

namespace detail {
extern SimHost* liveHost;
[[noreturn]] void NoLiveHost();
}  // namespace detail

// The live host; suite functions use it.
inline SimHost& Host() {
  if (detail::liveHost == nullptr) detail::NoLiveHost();
  return *detail::liveHost;
}
// The live host in an operation begun with SIM_ENTER_HOT or SIM_NOTE_HOT, after that
// began it: only the live host's registry serves the call sites, so a usual call is made
// while a host lives, and any other went the full way, through Host().
inline SimHost& HostOfCall() { return *detail::liveHost; }

// Publishing functions, one per suite family, called by the SimHost constructor.
void PublishBasicSuites(SuiteRegistry& registry);     // SP Blocks, SP Access, MdMemory, User,
                                                      // ADM Basic
void PublishFilterSuites(SuiteRegistry& registry);    // Filter, Menu
void PublishDocumentSuites(SuiteRegistry& registry);  // art, mesh, math, random, undo, document
void PublishDialogSuites(SuiteRegistry& registry);    // the other ADM suites

// The basic suite handed to the module in every message.
const HostBasicSuite* BasicSuite();

}  // namespace simhost

// Begins a suite operation with a result code: a fault injected for this call is
// returned at once.
#define SIM_ENTER(suite, operation)                                                               \
  do {                                                                                            \
    static ::simhost::CallSite simSite_{&::simhost::detail::unboundSlot, ::simhost::kNoOperation, \
                                        suite, operation};                                        \
    if (HostErr simFault_ = ::simhost::Host().suites.Enter(::simhost::SiteOperation(simSite_)))   \
      return simFault_;                                                                           \
  } while (0)
// Begins a suite operation without a result code: counted and checked, never failed.
#define SIM_NOTE(suite, operation)                                                                \
  do {                                                                                            \
    static ::simhost::CallSite simSite_{&::simhost::detail::unboundSlot, ::simhost::kNoOperation, \
                                        suite, operation};                                        \
    (void)::simhost::Host().suites.Enter(::simhost::SiteOperation(simSite_));                     \
  } while (0)

namespace simhost::detail {

// The full way of `operation`, begun with SIM_ENTER_HOT (`fails`: an armed fault is
// returned) or SIM_NOTE_HOT at `site`: its id looked up at its first call, checked, then
// the operation called again with the same arguments, admitted. Out of line, or the usual
// call would have to come back to it; the operation and its site are template arguments,
// so that the operation's own arguments stay where they are and the usual call goes
// there by a jump.
template <bool fails, auto operation, CallSite* site>
struct FullWay;
template <bool fails, typename Result, typename... Parameters,
          Result(HOSTAPI* operation)(Parameters...), CallSite* site>
struct FullWay<fails, operation, site> {
  [[gnu::noinline]] static Result Enter(Parameters... arguments) {
    SuiteRegistry& suites = Host().suites;
    const HostErr fault = suites.EnterChecked(SiteOperation(*site));
    if constexpr (fails) {
      if (fault) return fault;
    }
    suites.Admit(*site);
    if constexpr (std::is_void_v<Result>) {
      operation(arguments...);
      suites.Readmit(site->id);
    } else {
      const Result result = operation(arguments...);
      suites.Readmit(site->id);
      return result;
    }
  }
};

}  // namespace simhost::detail

// SIM_ENTER and SIM_NOTE for the operations the module calls for every vertex. The usual
// call is counted and checked inline, by the flag of its slot, and then runs on, with no
// call to come back from (a site not yet looked up, or while no host lives, has a slot
// that is never usual); any other goes the full way, which calls the operation again:
// after the names come the operation itself and its own parameters in parentheses.
// After it, the operation reaches the host through HostOfCall().
#define SIM_ENTER_HOT(suite, operation, function, arguments) \
  SIM_BEGIN_HOT(true, suite, operation, function, arguments)
#define SIM_NOTE_HOT(suite, operation, function, arguments) \
  SIM_BEGIN_HOT(false, suite, operation, function, arguments)
#define SIM_BEGIN_HOT(fails, suite, operation, function, arguments)                               \
  do {                                                                                            \
    static ::simhost::CallSite simSite_{&::simhost::detail::unboundSlot, ::simhost::kNoOperation, \
                                        suite, operation};                                        \
    if (!::simhost::UsualCall(simSite_) && !::simhost::AdmittedCall(simSite_)) {                  \
      return ::simhost::detail::FullWay<fails, function, &simSite_>::Enter arguments;             \
    }                                                                                             \
  } while (0)
