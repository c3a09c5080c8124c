// The program's entry: prepares the per-user folder, the log and the framework, then hands
// everything to the engine and runs it.
#include <unistd.h>
#include <csignal>
#include <cstdio>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include "IClient.h"
#include "IRenderer.h"
#include "ISoundSystem.h"
#include "IVariables.h"
#include "launcher/ClientFramework.h"
#include "launcher/CommandLine.h"
#include "launcher/CrashDump.h"
#include "launcher/FileSystem.h"
#include "launcher/Interrupt.h"
#include "launcher/Options.h"
#include "launcher/LauncherFramework.h"
#include "launcher/SoundSystem.h"
#include "launcher/Timer.h"
#include "launcher/Variables.h"
#include "launcher/VideoWindow.h"
#include "renderer/Renderer.h"

namespace {
std::string g_build_date;

void ReportDebugHelper(DebugHelper helper) {
    switch (helper) {
    case DebugHelper::Initialized:
        std::puts("Debug helper initialized");
        break;
    case DebugHelper::NoEntryPoint:
        std::puts("Debug helper could not be initialized, crash dump will not be created");
        break;
    case DebugHelper::NotFound:
        std::puts("Debug helper library not found, crash dump will not be created");
        break;
    }
}

// Everything from the crash-dump writer to the end of the client's run. Throws on a failed
// start; the framework and its services are released as the exception leaves.
void RunClient(const CommandLine& line, const Switches& switches, const std::string& user_folder,
               LauncherOptions& options, dim_t window_size) {
    ReportDebugHelper(InstallCrashDumpWriter(ProgramFolder()));

    ClientFramework framework;
    SetLauncherFramework(&framework);
    struct ForgetFramework {
        ~ForgetFramework() { SetLauncherFramework(nullptr); }
    } forget;  // declared after the framework, so it runs before the framework goes

    const uint32 flags = LauncherFlags();
    framework.SetFileSystem(CreateFileSystem(&framework));
    framework.SetTimer(std::shared_ptr<ITimer>(CreateTimer()));
    framework.SetSoundSystem(CreateSoundSystem(&framework));
    framework.SetVariables(std::shared_ptr<IVariables>(CreateVariables()));
    const bool fullscreen = options.fullscreen && !(flags & (kFlagWindow | kFlagDevWindow));
    framework.SetWindow(std::make_shared<VideoWindow>("Lanternmoor", window_size, fullscreen,
                                                      (flags & kFlagDevWindow) != 0,
                                                      (flags & kFlagRightWindow) != 0));

    std::shared_ptr<ISoundSystem> sound = framework.GetSoundSystem();
    std::shared_ptr<IVariables> variables = framework.GetVariables();
    sound->SetSoundEnabled(options.sound);
    sound->SetMusicEnabled(options.music);
    variables->Set("opt_tutorial", options.tutorial ? "1" : "0");

    IRenderer* renderer = CreateRenderer(&framework);
    if (!renderer)
        throw std::runtime_error("Can't create renderer");

    IClient* client = CreateClient(line.argc, line.argv, switches.game_folder.c_str(),
                                   user_folder.c_str(), &framework, renderer);
    SetLauncherClient(client);  // the log's lines and the window's F12 go to it
    if (!client)
        throw std::runtime_error("Can't open client module");

    g_build_date = client->GetBuildDate();
    std::printf("Starting client from %s\n", g_build_date.c_str());
    client->Run();

    SetLauncherClient(nullptr);
    delete client;
    // The renderer's state, so a switch made during the game survives the run.
    options.fullscreen = renderer->IsFullscreen();
    options.tutorial = variables->GetBool("opt_tutorial");
    options.sound = sound->sound_enabled();
    options.music = sound->music_enabled();
    WriteOptions(user_folder + "/options.dat", options);
    delete renderer;
}

// With "-console", a failed start waits for a key before the terminal is given back, but
// only when someone can press one.
void WaitForKey() {
    if (!isatty(STDIN_FILENO))
        return;
    std::getchar();
    std::getchar();
}
}  // namespace

int main(int argc, char** argv) {
    // Line by line, so the last lines survive a crash even when the output is a pipe.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // A write to a connection the other end has closed fails with EPIPE instead of ending the
    // process on the spot: standard output piped to a reader that has quit, or the X server's
    // socket once another client killed the window's connection (Xlib then says why and the
    // game's own handler logs it, where SIGPIPE would end the game before either).
    std::signal(SIGPIPE, SIG_IGN);
    InstallInterruptHandler();

    CommandLine line = ArgumentCommandLine(argc, argv);
    const std::string user_folder = MakeUserFolder();
    LauncherOptions options = ReadOptions(user_folder + "/options.dat");
    const Switches switches = ParseSwitches(line);
    LauncherFlags() |= switches.flags;

    const bool log_open = OpenSystemLog(user_folder + "/system.log");
    if (!log_open)
        std::puts("Could not open system log for writing");
    std::printf("Framework version %d.%d\n", 1, 10);

    dim_t window_size{1024, 768};
    if (LauncherFlags() & kFlagPhone)
        window_size = {640, 768};

    bool failed = false;
    try {
        RunClient(line, switches, user_folder, options, window_size);
    } catch (const std::exception& e) {
        std::printf("%s\n", e.what());
        LauncherFlags() |= kFlagError;
        failed = true;
    }
    SetLauncherClient(nullptr);

    std::puts("");
    std::puts("Launcher quit");
    if ((LauncherFlags() & kFlagConsole) && (LauncherFlags() & kFlagError))
        WaitForKey();
    std::fflush(stdout);
    CloseSystemLog();
    return failed ? 1 : 0;
}
