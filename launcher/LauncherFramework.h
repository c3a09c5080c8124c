// The launcher's process-wide reference to its one framework. The window procedure, the
// renderer, the file system and the sound system log and reach other services through it.
#pragma once
#include "IFramework.h"

struct IClient;

IClientFramework* GetLauncherFramework();
void SetLauncherFramework(IClientFramework* framework);

// The client while it exists (set by the start-up after CreateClient, cleared before the
// client is deleted): its console receives the log's lines, and the window sends its
// screenshot requests (F12) there.
IClient* GetLauncherClient();
void SetLauncherClient(IClient* client);
