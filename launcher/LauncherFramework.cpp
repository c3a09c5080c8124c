/*
 * Keeps the framework and client pointers in file-scope globals, null until set; each getter
 * returns whatever was last set.
 */
#include "launcher/LauncherFramework.h"

namespace {
IClientFramework* g_framework = nullptr;
IClient* g_client = nullptr;
}

IClientFramework* GetLauncherFramework() { return g_framework; }

void SetLauncherFramework(IClientFramework* framework) { g_framework = framework; }

IClient* GetLauncherClient() { return g_client; }

void SetLauncherClient(IClient* client) { g_client = client; }
