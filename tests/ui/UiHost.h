// The framework the widget tests run on: sheets, textures and the demo's "system" font in a
// memory file system, a fresh resource cache, renderer objects, a bucket, texts, a sound
// system that hands out named sounds, and the interpreter with core loaded (widgets fire
// script events).
#pragma once
#include <Python.h>
#include <boost/python.hpp>
#include <gtest/gtest.h>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>
#include "IMaterial.h"
#include "ILocalization.h"
#include "ISoundSystem.h"
#include "core/Bucket.h"
#include "core/ScriptSystem.h"
#include "foundation/framework.h"
#include "render/RendererObjectManager.h"
#include "support/FakeFramework.h"
#include "support/MemoryFileSystem.h"
#include "support/NullRenderer.h"
#include "ui/Widget.h"

namespace ui_test {

// Keeps its name and counts its plays, with the volume and loop flag of the last Play. The loop
// flag starts true, so a test that expects false passes only once Play has set it.
struct NamedSound : ISound {
    explicit NamedSound(std::string name) : name(std::move(name)) {}
    std::string name;
    int plays = 0;
    float volume = 0;
    bool loop = true;
    void Play(float v, bool l) override {
        ++plays;
        volume = v;
        loop = l;
    }
    void Stop() override {}
    void Pause() override {}
    bool loaded() override { return true; }
    void SetEnabled(bool) override {}
    void SetVolume(float) override {}
    float GetVolume() override { return 1; }
    float length() override { return 0; }
};

// Hands out one NamedSound per name, made on its first request and returned again on every later
// one. The plays of a name therefore add up however often a style asks for it; music is always
// null.
struct Sounds : ISoundSystem {
    std::map<std::string, std::shared_ptr<NamedSound>> loaded;
    int loads = 0;  // every call: a style application reading a sound property makes one
    std::shared_ptr<ISound> LoadMusic(const std::string&) override { return nullptr; }
    std::shared_ptr<const ISound> LoadSound(const std::string& name) override {
        ++loads;
        // operator[] inserts an empty pointer for a new name, filled just below, so every name
        // ever asked for stays in the map.
        auto& s = loaded[name];
        if (!s) s = std::make_shared<NamedSound>(name);
        return s;
    }
    bool sound_enabled() override { return true; }
    bool music_enabled() override { return true; }
    void SetSoundEnabled(bool) override {}
    void SetMusicEnabled(bool) override {}
    void Reserved(int) override {}
    std::shared_ptr<ISound> GetMusic() override { return nullptr; }
};

// Returns the entry for a key, or the key itself when there is none, so text without an entry
// shows as its key.
struct Texts : ILocalization {
    std::map<std::string, std::string> entries;
    const std::string& GetString(const std::string& key) override {
        auto it = entries.find(key);
        return it == entries.end() ? key : it->second;
    }
};

// A file that cannot be opened gives an empty vector, which SetUp's assertion turns into a failure
// for the font.
inline std::vector<unsigned char> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

// A TGA header of the given size followed by nothing: enough for the manager's size read.
inline std::vector<unsigned char> Tga(int width, int height) {
    // Byte 2 is the TGA image type (2, uncompressed true colour), bytes 12 to 15 the width and
    // height low byte first, and byte 16 the bits per pixel. A width of 300 (0x12C) is stored as
    // 0x2C, 0x01; only sizes up to 65535 fit.
    std::vector<unsigned char> bytes(18, 0);
    bytes[2] = 2;
    bytes[12] = width & 0xFF;
    bytes[13] = width >> 8;
    bytes[14] = height & 0xFF;
    bytes[15] = height >> 8;
    bytes[16] = 32;
    return bytes;
}

// What the style tests compare style fields by: a colour as hex, a material or a sound by
// its name ("none" when unset, "?" when it has none).
inline std::string Hex(const math::Color& c) {
    // No zeros are padded in: 0xFF102030 reads "FF102030", but a value whose top digit is zero
    // comes out shorter.
    std::ostringstream out;
    out << std::hex << std::uppercase << c.internal;
    return out.str();
}

inline std::string Name(const std::shared_ptr<const IMaterial>& m) {
    // A material that is not also an IResource has no name to give, hence "?".
    const auto* r = dynamic_cast<const IResource*>(m.get());
    return m ? (r ? r->GetName() : "?") : "none";
}

inline std::string Name(const std::shared_ptr<const ISound>& s) {
    const auto* n = dynamic_cast<const NamedSound*>(s.get());
    return s ? (n ? n->name : "?") : "none";
}

class UiTest : public ::testing::Test {
protected:
    // The fake framework's services are set to the fixture's own objects before it is made
    // current. Then the script system starts and the demo font is copied into the memory file
    // system.
    void SetUp() override {
        framework.file_system = files;
        framework.resources = std::make_shared<Manager<IResource>>();
        framework.renderer_objects = objects;
        framework.sound_system = sounds;
        framework.localization = texts;
        framework.bucket = bucket;
        SetFramework(&framework);
        client::StartScriptSystem();
        // Static, so the import runs in the first test only. A failed import prints the Python
        // error instead of failing the test, and is not tried again.
        static bool imported = false;
        if (!imported) {
            PyObject* core = PyImport_ImportModule("core");
            if (!core) PyErr_Print();
            imported = true;
        }
        const std::string fonts = std::string(LM_BUILD_DIR) + "/game-assets/fonts/";
        files->Add("fonts/system.fnt", ReadFile(fonts + "system.fnt"));
        files->Add("fonts/system_0.tga", ReadFile(fonts + "system_0.tga"));
        // An empty entry means ReadFile found no file. The fatal assertion ends SetUp, and gtest
        // then does not run the test body.
        ASSERT_FALSE(files->files["fonts/system.fnt"].empty()) << "the demo's font is missing";
    }
    void TearDown() override {
        // The cache goes first, then the renderer objects are cleared against the null renderer,
        // and the framework is made null last.
        framework.resources.reset();
        objects->Clear(&renderer);
        SetFramework(nullptr);
    }

    void Sheet(const std::string& name, const std::string& text) { files->Add(name, text); }
    // Stores a bare 18-byte TGA header under name + ".tga"; tests name the texture without the
    // extension.
    void Texture(const std::string& name, int w, int h) { files->Add(name + ".tga", Tga(w, h)); }

    // A widget at (0, 0) with scale (1, 1), colour 0xFFFFFFFF and the given id, size and text.
    static std::shared_ptr<client::Widget> Make(const std::string& id, float w = 0, float h = 0,
                                                const std::string& text = "") {
        return std::make_shared<client::Widget>(id, math::Vector2(0, 0), w, h, 0.0f,
                                                math::Vector2(1, 1), math::Color(0xFFFFFFFFu),
                                                text, nullptr);
    }

    // Made anew for every test, since gtest builds a fresh fixture object for each one.
    FakeFramework framework;
    std::shared_ptr<MemoryFileSystem> files = std::make_shared<MemoryFileSystem>();
    std::shared_ptr<client::RendererObjectManager> objects{CreateRendererObjectManager()};
    std::shared_ptr<Sounds> sounds = std::make_shared<Sounds>();
    std::shared_ptr<Texts> texts = std::make_shared<Texts>();
    std::shared_ptr<client::Bucket> bucket{client::CreateBucket()};
    NullRenderer renderer;
};

}  // namespace ui_test
