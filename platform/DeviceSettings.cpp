/*
 * Parses the LM_D3D_CAPS list into a DeviceSettings and keeps one copy for the whole process,
 * built from the environment on the first GetDeviceSettings call. ReloadDeviceSettings overwrites
 * that copy in place, so references already handed out see the new values and create_attempts
 * starts again at 0.
 */
#include "platform/DeviceSettings.h"
#include <cstdlib>
#include <sstream>

namespace {

// Takes only a whole decimal from 0 to 1000000: "12" gives 12, but "", "12x", "-3" or "2000000"
// give fallback.
int ParseCount(const std::string& value, int fallback) {
    char* end = nullptr;
    long n = std::strtol(value.c_str(), &end, 10);
    if (value.empty() || *end != '\0' || n < 0 || n > 1000000)
        return fallback;
    return static_cast<int>(n);
}

DeviceSettings FromEnvironment() {
    const char* text = std::getenv("LM_D3D_CAPS");
    return DeviceSettings::Parse(text ? text : "");
}

DeviceSettings& Instance() {
    static DeviceSettings settings = FromEnvironment();
    return settings;
}

}  // namespace

DeviceSettings DeviceSettings::Parse(const std::string& text) {
    DeviceSettings s;
    std::stringstream words(text);
    std::string word;
    // Each comma-separated word is its own entry, and a word without '=' has an empty value. So
    // "vsconst" alone keeps 256, "failcreate" alone means 1, and "lost" alone means 0, which is
    // never. Later words override earlier ones: "lost=5,lostonce" gives 2. Keys are compared
    // exactly, so " novs11" with a space or "NOVS11" is ignored.
    while (std::getline(words, word, ',')) {
        std::string key = word, value;
        std::string::size_type eq = word.find('=');
        if (eq != std::string::npos) {
            key = word.substr(0, eq);
            value = word.substr(eq + 1);
        }
        if (key == "novs11")
            s.no_vs11 = true;
        else if (key == "nops20")
            s.no_ps20 = true;
        else if (key == "vsconst")
            s.vs_constants = ParseCount(value, s.vs_constants);
        else if (key == "failcreate")
            s.fail_create = ParseCount(value, 1);
        else if (key == "nofullscreen")
            s.no_fullscreen = true;
        else if (key == "nod3d")
            s.no_d3d = true;
        else if (key == "lost")
            s.lost_at_present = ParseCount(value, 0);
        else if (key == "lostonce")
            s.lost_at_present = 2;
        else if (key == "lostwait")
            s.lost_wait = ParseCount(value, 0);
        else if (key == "failreset")
            s.fail_reset = true;
        else if (key == "offscreen")
            s.offscreen_back_buffer = true;
    }
    return s;
}

DeviceSettings& GetDeviceSettings() { return Instance(); }

void ReloadDeviceSettings() { Instance() = FromEnvironment(); }
