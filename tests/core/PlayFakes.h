// Stand-ins for the services the console and the input dispatch reach through the registry:
// variables and a timer that record, a window with a settable mouse, a music that remembers
// whether it is enabled, and an overlay that records what it is asked to draw.
#pragma once
#include <map>
#include <string>
#include <vector>
#include "IClientScene.h"
#include "ISoundSystem.h"
#include "ITimer.h"
#include "IVariables.h"
#include "IWindow.h"
#include "foundation/math/Box.h"
#include "foundation/math/Matrix.h"
#include "support/NullWindow.h"
#include "render/IOverlay.h"

namespace play_test {

// Only strings are stored. GetString reads through the map's operator[], so asking for an unknown
// name inserts an empty entry and returns a reference to it. The numeric getters ignore the map
// and return zero or false.
class Variables : public IVariables {
public:
    // Set writes here, and tests read and clear the map directly to see what the console set, e.g.
    // values["debug"] after "set debug 1".
    std::map<std::string, std::string> values;
    float GetFloat(const std::string&) override { return 0; }
    int GetInt(const std::string&) override { return 0; }
    bool GetBool(const std::string&) override { return false; }
    const std::string& GetString(const std::string& name) override { return values[name]; }
    void Set(const std::string& name, const std::string& value) override { values[name] = value; }
};

class Timer : public ITimer {
public:
    // msec reports this value unchanged, so a test picks the time the code under test sees, e.g.
    // 1500 against 2000 for the console cursor.
    std::uint32_t now = 0;
    float Tick() override { return 0; }
    std::uint32_t msec() override { return now; }
    float fps() override { return 0; }
    void Reset() override {}
};

class Window : public NullWindow {};

class Music : public ISound {
public:
    // SetEnabled only stores its argument, so a test can read back whether the music was turned
    // off or on. Every other call is a no-op or a fixed answer.
    bool enabled = true;
    void Play(float, bool) override {}
    void Stop() override {}
    void Pause() override {}
    bool loaded() override { return true; }
    void SetEnabled(bool on) override { enabled = on; }
    void SetVolume(float) override {}
    float GetVolume() override { return 1; }
    float length() override { return 1; }
};

class SoundSystem : public ISoundSystem {
public:
    // LoadMusic and GetMusic both hand back this one pointer whatever the name asked for, so a
    // test assigns one Music and watches its flag. Left empty, both return null.
    std::shared_ptr<Music> music;
    std::shared_ptr<ISound> LoadMusic(const std::string&) override { return music; }
    std::shared_ptr<const ISound> LoadSound(const std::string&) override { return nullptr; }
    bool sound_enabled() override { return true; }
    bool music_enabled() override { return true; }
    void SetSoundEnabled(bool) override {}
    void SetMusicEnabled(bool) override {}
    void Reserved(int) override {}
    std::shared_ptr<ISound> GetMusic() override { return music; }
};

class Overlay : public IOverlay {
public:
    // One AddText call as a test sees it: x and y come from elements 12 and 13 of the matrix, and
    // the three colours are the raw internal values.
    struct Text {
        std::string text;
        float x, y;
        std::string font;
        std::uint32_t top, bottom, highlight;
    };
    struct Image {
        math::Box2 rect, uv;
        std::uint32_t colour;
        bool material;
    };
    std::vector<Text> texts;
    std::vector<Image> images;

    // Only the text, font, position and colours are kept. Of the highlight pair only the top
    // colour is kept. The style and the last pointer are ignored, and no surface is returned.
    ISurface* AddText(const std::string& text, const math::Matrix& matrix, const std::string& font,
                      const ColorPair& colors, const ColorPair& highlight, const TextStyle&,
                      int*) override {
        texts.push_back({text, matrix.m[12], matrix.m[13], font, colors.top.internal,
                         colors.bottom.internal, highlight.top.internal});
        return nullptr;
    }
    ISurface* AddImage(std::shared_ptr<IMaterial> material, const math::Box2& rect,
                       const math::Box2& uv, const math::Color& color, const math::Matrix*) override {
        // The material is recorded only as present or absent, which is enough for the console test
        // to check that its background has none.
        images.push_back({rect, uv, color.internal, material != nullptr});
        return nullptr;
    }
    void Render(IRenderer*) override {}
    void Clear() override {}
};

// Key data of a key-down message: the set-1 scan code in bits 16 to 23.
inline int Key(int scan) { return scan << 16; }

}  // namespace play_test
