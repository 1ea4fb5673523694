// The module's life: start-up, shut-down, and the unload and reload between messages.
#pragma once

#include "HostSuites.h"

HostErr HandleStartup(PluginMessage* message);
HostErr HandleShutdown(PluginMessage* message);
HostErr HandleUnload(PluginMessage* message);
HostErr HandleReload(PluginMessage* message);
