// A stand-in launcher for script tests: runs -g=FOLDER on the test registry, logging to
// standard output, and exits 1 when start-up throws.
#include <cstdio>
#include <cstring>
#include <exception>
#include "ClientHost.h"

// Builds the client's argument list from its own arguments and sets up a fake framework with echo
// on and test file system, timer and window. It then creates, runs and deletes the client, and
// prints any start-up error.
int main(int argc, char** argv) {
    std::string game = ".";
    std::vector<char*> args{const_cast<char*>("autolock")};
    for (int i = 1; i < argc; ++i) {
        // A -g=demo argument sets the game folder to demo and is still passed on to the client.
        if (std::strncmp(argv[i], "-g=", 3) == 0)
            game = argv[i] + 3;
        args.push_back(argv[i]);
    }
    args.push_back(nullptr);
    FakeFramework framework;
    framework.echo = true;
    auto files = std::make_shared<test::FileSystem>();
    framework.file_system = files;
    framework.timer = std::make_shared<test::Timer>();
    framework.window = std::make_shared<test::Window>();
    test::Renderer renderer;
    try {
        IClient* client = CreateClient(static_cast<int>(args.size()) - 1, args.data(), game.c_str(),
                                       "", &framework, &renderer);
        client->Run();
        delete client;
    } catch (const std::exception& e) {
        std::printf("%s\n", e.what());
        return 1;
    }
    std::puts("Launcher quit");
    return 0;
}
