// The engine as the launcher drives it, and the one function the engine exports.
#pragma once
#include <string>
#include "IObject.h"
#include "types.h"

struct IClientFramework;
struct IRenderer;

struct IClient : IObject {
    virtual bool Connect(const std::string& address, int port) = 0;
    virtual void Run() = 0;
    virtual bool IsConnected() = 0;
    virtual void Disconnect(int) = 0;
    virtual void RequestScreenshot() = 0;
    virtual const char* GetBuildDate() = 0;
    virtual void AddMessage(const std::string& text, const uint32& colour) = 0;
};

typedef IClient* (*CreateClientFn)(int argc, char** argv, const char* game_folder,
                                   const char* user_folder, IClientFramework* framework,
                                   IRenderer* renderer);

extern "C" __attribute__((visibility("default"))) IClient* CreateClient(
    int argc, char** argv, const char* game_folder, const char* user_folder,
    IClientFramework* framework, IRenderer* renderer);

// Raises KeyboardInterrupt in the script the main thread is running, at its next instruction or
// in the call it is blocked in (a sleep, a lock's acquire), as Python answers Ctrl+C, unless
// still_wanted (may be null) answers 0 when asked at that moment. For another thread than the
// scripts': it waits until the scripts' thread runs a script instruction or blocks. One that
// comes before the start script runs is raised at its first line; after it ended, none is.
extern "C" __attribute__((visibility("default"))) void InterruptScripts(int (*still_wanted)());

// Called by the launcher's signal handler as the first Ctrl+C or SIGTERM arrives, before it
// calls InterruptScripts: one that arrives before the start script runs is raised at its first
// line, however late InterruptScripts comes. Safe in a signal handler.
extern "C" __attribute__((visibility("default"))) void InterruptArrived();

// As InterruptScripts, when a frame loop found the quit message at least after_ms milliseconds
// ago and no interrupt was raised since: the game runs on past its quit (a loop calling Run
// again, which returns at once after one).
extern "C" __attribute__((visibility("default"))) void InterruptScriptsAfterQuit(int after_ms);
