// The plumbing the pixel tests share: reading a file of the build's game folder, the alpha of an
// uncompressed TGA page, and a client that answers F12 by asking the process for a screenshot.
#pragma once
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>
#include "IClient.h"
#include "core/Client.h"

namespace test {

inline std::vector<unsigned char> ReadFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

// An uncompressed 32-bit TGA's alpha at (x, y), y from the top.
struct TgaPage {
    std::vector<unsigned char> bytes;
    int width = 0, height = 0;
    bool top_first = false;

    explicit TgaPage(std::vector<unsigned char> file) : bytes(std::move(file)) {
        if (bytes.size() < 18 || bytes[2] != 2 || bytes[16] != 32)
            return;
        width = bytes[12] | bytes[13] << 8;
        height = bytes[14] | bytes[15] << 8;
        top_first = (bytes[17] & 0x20) != 0;
    }
    int Alpha(int x, int y) const {
        const int row = top_first ? y : height - 1 - y;
        return bytes[18 + bytes[0] + 4 * (row * width + x) + 3];
    }
};

// What F12 reaches: the launcher asks the client for a screenshot.
struct ScreenshotClient : IClient {
    bool Connect(const std::string&, int) override { return false; }
    void Run() override {}
    bool IsConnected() override { return false; }
    void Disconnect(int) override {}
    void RequestScreenshot() override { client::Process().screenshot_request = true; }
    const char* GetBuildDate() override { return ""; }
    void AddMessage(const std::string&, const uint32&) override {}
};

}  // namespace test
