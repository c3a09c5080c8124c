// The engine's entry. Until the client is built out, Run returns at once.
#include <string>
#include "IClient.h"
#include "IFramework.h"
#include "foundation/framework.h"

namespace {
std::string g_user_folder;

class StubClient : public IClient {
public:
    bool Connect(const std::string&, int) override { return true; }
    void Run() override {}
    bool IsConnected() override { return true; }
    void Disconnect(int) override {}
    void RequestScreenshot() override {}
    const char* GetBuildDate() override { return "Nov 16 2014"; }
    void AddMessage(const std::string&, const uint32&) override {}
};
}  // namespace

extern "C" IClient* CreateClient(int, char**, const char*, const char* user_folder,
                                 IClientFramework* framework, IRenderer*) {
    SetFramework(framework);
    g_user_folder = user_folder ? user_folder : "";
    return new StubClient();
}
