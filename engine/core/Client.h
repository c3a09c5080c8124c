// The engine's client: its start-up, the run of the game and the values every engine
// subsystem shares for the whole process.
#pragma once
#include <cstddef>
#include <list>
#include <string>
#include <utility>
#include "IClient.h"
#include "types.h"

struct IRenderer;

namespace client {

// The lines of the message list kept: the most the console draws. Nothing else reads the list
// (scripts reach the console only to execute lines), so a game that prints for hours keeps 15
// lines, not every line it ever printed.
constexpr std::size_t kMessagesKept = 15;

// Process-wide values. The switch flags are only ever raised; the message list is the
// in-game console's and holds its newest kMessagesKept lines.
struct ProcessValues {
    IRenderer* renderer = nullptr;   // set by the last step of the client's start-up
    std::string user_folder;
    std::string game_folder;
    std::string language = "default";
    bool developer = false;
    bool nocompile = false;
    bool phone = false;
    bool screenshot_request = false;
    std::list<std::pair<uint32, std::string>> messages;
};

ProcessValues& Process();

// The engine's start-up and run (see the constructor for the order of start-up).
class Client : public IClient {
public:
    Client(int argc, char** argv, const std::string& game_folder, IRenderer* renderer);
    ~Client() override;

    bool Connect(const std::string& address, int port) override;
    void Run() override;
    bool IsConnected() override;
    void Disconnect(int) override;
    void RequestScreenshot() override;
    const char* GetBuildDate() override;
    void AddMessage(const std::string& text, const uint32& colour) override;

private:
    void ReadSwitches(int argc, char** argv);
    void ReadLanguage();
    void CreateServices();
    void AddSearchFolders();
    void StartInterpreter(int argc, char** argv);
    void CheckHardware();

    IRenderer* renderer;
};

// Seeds the engine's own rand (the C library's sequence); start-up seeds it from the timer.
void SeedRandom(unsigned seed);

}  // namespace client
