// The launcher's process-wide reference to its one registry. The window procedure, the
// renderer, the file system and the sound system log and reach other services through it.
#pragma once
#include "IFramework.h"

IClientFramework* GetLauncherFramework();
void SetLauncherFramework(IClientFramework* framework);
