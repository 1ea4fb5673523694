// The simulated host's core: loading the module, its life across unloads, and sending
// it messages the way the drawing host does.
#include "simhost/SimHost.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace simhost {

// The only host that exists, or null. The constructor sets it and the destructor clears it.
SimHost* detail::liveHost = nullptr;

// Never returns, because std::abort ends the process right after the message goes to standard
// error.
void detail::NoLiveHost() {
  std::fprintf(stderr, "simhost: a suite was called while no SimHost exists\n");
  std::abort();
}

namespace {

bool Same(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

}  // namespace

// A second host aborts the process at once. Otherwise the host registers itself, then serves its
// call sites and publishes the basic, filter, document and dialog suites, all before any module is
// loaded.
SimHost::SimHost() {
  if (detail::liveHost != nullptr) {
    std::fprintf(stderr, "simhost: only one SimHost may exist at a time\n");
    std::abort();
  }
  detail::liveHost = this;
  suites.ServeCallSites(true);
  PublishBasicSuites(suites);
  PublishFilterSuites(suites);
  PublishDocumentSuites(suites);
  PublishDialogSuites(suites);
}

// The library is closed while this host is still registered and its call sites are still served.
// Only after that does the host stop serving them and clear the live pointer.
SimHost::~SimHost() {
  CloseLibrary(module);
  suites.ServeCallSites(false);
  detail::liveHost = nullptr;
}

// The module is given the address of the host's own module member. That address lasts as long as
// the host, so it stays the same across unloads and reloads, and ModuleFilter matches filters by
// it.
HostPluginRef SimHost::PluginRef() const {
  return reinterpret_cast<HostPluginRef>(const_cast<LoadedModule*>(&module));
}

// Returns an empty string on success, or one line that names the problem. All work is done on a
// local LoadedModule, which is moved into module only after the resources, PiPL and library have
// all passed, so a failure leaves the host as it was.
std::string SimHost::LoadModule(const std::string& path) {
  if (ModuleLoaded()) return "a module is already loaded: " + module.path;
  LoadedModule loading;
  loading.path = path;
  // As the drawing host does: resources and PiPL first, the library only if they pass.
  if (std::string problem = ReadModuleResources(path, loading.resources); !problem.empty()) {
    return problem;
  }
  // The PiPL is the resource of type "PIPL" with id 16000. A module without it is refused before
  // its library is opened.
  const std::vector<uint8_t>* pipl = loading.resources.Find("PIPL", 16000);
  if (pipl == nullptr) return path + " has no PiPL resource 16000";
  if (std::string problem = ParsePiPL(*pipl, loading.pipl); !problem.empty()) {
    return path + ": " + problem;
  }
  if (std::string problem = CheckPiPL(loading.pipl); !problem.empty()) {
    return path + " is refused: " + problem;
  }
  if (std::string problem = OpenLibrary(loading); !problem.empty()) return problem;
  module = std::move(loading);
  // A new module starts with no kept globals and is not yet started.
  keptGlobals_ = nullptr;
  started_ = false;
  return "";
}

// Sends the unload selector and then closes the library. A failed close is recorded as a breach
// and returns kHostBadParameterErr, even if the module itself answered without error. Otherwise
// the module's own answer is returned. ReloadModule later reopens the library from module.path.
HostErr SimHost::UnloadModule() {
  // Never from inside a message: the module's code is still running.
  if (!ModuleLoaded() || messageDepth_ > 0) return kHostBadParameterErr;
  HostErr result = Send(kCallerAccess, kSelectorUnload);
  if (std::string problem = CloseLibrary(module); !problem.empty()) {
    suites.RecordBreach("module not unloaded", problem);
    return kHostBadParameterErr;
  }
  return result;
}

// Works only while no library is open and a path is left from an earlier load. The library is
// reopened into the same member, so PluginRef is unchanged. Kept globals are not cleared here, so
// the reload message carries what the module last left.
HostErr SimHost::ReloadModule() {
  if (ModuleLoaded() || module.path.empty()) return kHostBadParameterErr;
  if (std::string problem = OpenLibrary(module); !problem.empty()) {
    suites.RecordBreach("module not reloaded", problem);
    return kHostBadParameterErr;
  }
  return Send(kCallerAccess, kSelectorReload);
}

// The first registered filter whose plugin is this module, or null if the module has registered
// none.
const RegisteredFilter* SimHost::ModuleFilter() const {
  for (const RegisteredFilter& filter : filters.filters) {
    if (filter.plugin == PluginRef()) return &filter;
  }
  return nullptr;
}

HostErr SimHost::Send(const char* caller, const char* selector) {
  if (!ModuleLoaded()) return kHostBadParameterErr;
  // A message sent while another is still running is nested. Nested messages neither reset
  // acceptedParameters_ nor run the checks in AfterOutermostMessage.
  bool outermost = messageDepth_ == 0;
  bool filterMessage = Same(caller, kCallerFilter);

  PluginMessage message{};
  message.checkWord = 0x5175694D;
  message.plugin = PluginRef();
  message.globals = keptGlobals_;
  message.basic = BasicSuite();
  if (filterMessage) {
    const RegisteredFilter* filter = ModuleFilter();
    message.filter = filter ? filters.HandleOf(*filter) : nullptr;
    message.parameters = parameters_;
    // A dialog's previews and the Go that follows an accepted dialog are one command.
    bool getParameters = Same(selector, kSelectorGetParameters);
    bool go = Same(selector, kSelectorGo);
    // Every GetParameters begins a new filter command, and so does every Go except an outermost Go
    // sent right after an accepted GetParameters. Example: GetParameters returns kHostNoErr, which
    // sets acceptedParameters_, so the next outermost Go joins that command. A Go sent with no
    // accepted dialog before it begins its own command.
    if (getParameters || (go && !(outermost && acceptedParameters_))) {
      document.BeginFilterCommand();
    }
  }
  // Cleared only after the test above has read it, so an accepted dialog counts for just the next
  // outermost message.
  if (outermost) acceptedParameters_ = false;
  if (Same(caller, kCallerInterface)) {
    // started_ follows the interface startup and shutdown selectors, and it is set before the
    // module runs.
    if (Same(selector, kSelectorStartup)) started_ = true;
    if (Same(selector, kSelectorShutdown)) started_ = false;
  }

  // The depth is raised around the entry call. UnloadModule refuses to run while it is above zero,
  // and Send uses it to tell an outermost message from a nested one.
  ++messageDepth_;
  HostErr result = module.entry(caller, selector, &message);
  --messageDepth_;

  // Whatever globals the module leaves in the message are passed back to it with the next message.
  // Parameters are taken back only from filter messages.
  keptGlobals_ = message.globals;
  if (filterMessage) parameters_ = message.parameters;
  if (outermost) AfterOutermostMessage(caller, selector, result);
  return result;
}

// Each suite that is still held after an outermost message is recorded as a breach, and the
// message is named as caller/selector. At interface shutdown, memory must hold nothing except the
// parameters handle.
void SimHost::AfterOutermostMessage(const char* caller, const char* selector, HostErr result) {
  std::string message = std::string(caller) + "/" + selector;
  for (const auto& [name, count] : suites.Held()) {
    suites.RecordBreach("suite still held",
                        name + " (" + std::to_string(count) + ") after " + message);
  }
  document.CheckAfterMessage();
  if (Same(caller, kCallerInterface) && Same(selector, kSelectorShutdown)) {
    memory.CheckNothingLeft({parameters_}, "after " + message);
  }
  // True only after a filter GetParameters that succeeded. Send reads it once, for the next
  // outermost message.
  acceptedParameters_ =
      Same(caller, kCallerFilter) && Same(selector, kSelectorGetParameters) && result == kHostNoErr;
}

// parameters_ can point to a handle that has already been disposed, so memory is asked whether the
// handle is still live.
bool SimHost::HasParameters() const {
  return parameters_ != nullptr && memory.IsLiveHandle(parameters_);
}

std::vector<uint8_t> SimHost::ParameterBytes() const {
  if (!HasParameters()) return {};
  const uint8_t* bytes = static_cast<const uint8_t*>(*parameters_);
  return std::vector<uint8_t>(bytes, bytes + memory.HandleSize(parameters_));
}

// The live handle is reused when its size already matches. Otherwise it is disposed and a handle
// of exactly bytes.size() is made. Empty bytes give a zero-size handle, and the copy is skipped
// when the bytes are empty or the allocation returned null.
void SimHost::SetParameterBytes(const std::vector<uint8_t>& bytes) {
  if (HasParameters() && memory.HandleSize(parameters_) != bytes.size()) {
    memory.DisposeHandle(parameters_);
    parameters_ = nullptr;
  }
  if (!HasParameters()) parameters_ = memory.NewHandle(bytes.size());
  if (parameters_ != nullptr && !bytes.empty()) {
    std::memcpy(*parameters_, bytes.data(), bytes.size());
  }
}

}  // namespace simhost
