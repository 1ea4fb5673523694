/*
 * Routes each host message by caller and selector to the module's handlers. Access messages
 * (unload, reload) are answered before any suite is acquired. Every other message acquires all
 * suites and goes to the interface handlers (start-up, about, shut-down) or to the menu and filter
 * handlers. A non-zero result is shown to the user, the suites are released, and the result is
 * returned.
 */
#include "PluginMain.h"

#include "AboutBox.h"
#include "ErrorReport.h"
#include "Lifecycle.h"
#include "MeshEngine.h"
#include "ParameterDialog.h"
#include "SuiteTable.h"

#if defined(_WIN32)
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

// Load and unload notifications need nothing from the module.
BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
#endif

// Menu Go always answers kHostBadSelectionErr, which PluginMain then shows through ReportError.
HostErr HandleMenuGo(PluginMessage*) { return kHostBadSelectionErr; }

HostErr HandleMenuUpdate(PluginMessage*) { return kHostNoErr; }

// An unknown caller or selector answers 0, so nothing is reported for it.
HostErr DispatchAppMessage(const char* caller, const char* selector, PluginMessage* message) {
  const HostBasicSuite* basic = message->basic;
  if (basic->IsEqual(caller, kCallerMenu)) {
    if (basic->IsEqual(selector, kSelectorGo)) return HandleMenuGo(message);
    if (basic->IsEqual(selector, kSelectorUpdate)) return HandleMenuUpdate(message);
    return kHostNoErr;
  }
  if (basic->IsEqual(caller, kCallerFilter)) {
    if (basic->IsEqual(selector, kSelectorGetParameters)) return HandleGetParameters(message);
    if (basic->IsEqual(selector, kSelectorGo)) return HandleFilterGo(message);
    return kHostNoErr;
  }
  return kHostNoErr;
}

extern "C" QUIB_EXPORT HostErr HOSTAPI PluginMain(const char* caller, const char* selector,
                                                  void* messageRecord) {
  PluginMessage* message = static_cast<PluginMessage*>(messageRecord);
  const HostBasicSuite* basic = message->basic;

  // Unload and Reload run while the module holds no suites.
  if (basic->IsEqual(caller, kCallerAccess)) {
    if (basic->IsEqual(selector, kSelectorUnload)) return HandleUnload(message);
    if (basic->IsEqual(selector, kSelectorReload)) return HandleReload(message);
    return kHostNoErr;
  }

  HostErr result = AcquireAllSuites(basic);
  if (result == kHostNoErr) {
    // An interface selector other than start-up, about or shut-down leaves result at 0 from the
    // acquisition.
    if (basic->IsEqual(caller, kCallerInterface)) {
      if (basic->IsEqual(selector, kSelectorStartup)) {
        result = HandleStartup(message);
      } else if (basic->IsEqual(selector, kSelectorAbout)) {
        result = HandleAbout(message);
      } else if (basic->IsEqual(selector, kSelectorShutdown)) {
        result = HandleShutdown(message);
      }
    } else {
      result = DispatchAppMessage(caller, selector, message);
    }
  }

  // Reported while the suites are still held; the report itself ignores "STOP".
  if (result != kHostNoErr && result != kHostSuiteNotFoundErr) ReportError(message, result);
  // Runs whether or not AcquireAllSuites succeeded, and after the report that still needed the
  // suites.
  ReleaseAllSuites(basic);
  // The code goes back to the host even when it was already shown, for example a failed Go's code.
  return result;
}
