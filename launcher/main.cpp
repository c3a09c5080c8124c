// The program's entry.
#include <cstdio>
#include "IClient.h"

int main(int argc, char** argv) {
    IClient* client = CreateClient(argc, argv, ".", "", nullptr, nullptr);
    if (!client) {
        std::puts("Can't open client module");
        return 0;
    }
    std::printf("Starting client from %s\n", client->GetBuildDate());
    client->Run();
    delete client;
    std::puts("");
    std::puts("Launcher quit");
    return 0;
}
