#include "launcher/SoundSystem.h"
#include <AL/al.h>
#include "LogLevel.h"
#include "launcher/Sound.h"

namespace sound {

namespace {


SoundSystem* g_system = nullptr;

// OpenAL is opened once for the process: one device, one current context.
struct OpenAL {
    ALCcontext* context = nullptr;
    unsigned opening = 0;  // how many times it has been opened
    bool open = false;
};
OpenAL g_openal;

bool OpenDevice(ALCdevice* device, const ALCint* attributes) {
    if (g_openal.open) {
        if (device)
            alcCloseDevice(device);
        return false;
    }
    if (!device)
        device = alcOpenDevice(nullptr);
    if (!device)
        return false;
    ALCcontext* context = alcCreateContext(device, attributes);
    if (!context || !alcMakeContextCurrent(context)) {
        if (context)
            alcDestroyContext(context);
        alcCloseDevice(device);
        return false;
    }
    g_openal.context = context;
    g_openal.open = true;
    ++g_openal.opening;
    return true;
}

void CloseDevice() {
    if (!g_openal.open)
        return;
    alcMakeContextCurrent(nullptr);
    ALCdevice* device = alcGetContextsDevice(g_openal.context);
    alcDestroyContext(g_openal.context);
    if (device)
        alcCloseDevice(device);
    g_openal.context = nullptr;
    g_openal.open = false;
}

}  // namespace

SoundSystem* CurrentSystem() { return g_system; }

unsigned OpenContext() { return g_openal.open ? g_openal.opening : 0; }

SoundSystem::SoundSystem(IClientFramework* framework, ALCdevice* device, const ALCint* attributes)
    : framework(framework) {
    g_system = this;
    if (OpenDevice(device, attributes))
        alListener3f(AL_POSITION, 0.0f, 0.0f, 0.0f);
    else if (framework)
        framework->Log(LogLevel::Error, "Failed to initialize OpenAL");
}

SoundSystem::~SoundSystem() {
    // The music goes first so that, when nothing else holds it, its source is deleted
    // while its context still exists.
    music.reset();
    CloseDevice();
    if (g_system == this)
        g_system = nullptr;
}

// Finds the sound in the resource cache or makes it there. Music and effects share the
// cache: whichever kind loads a name first makes the object, and the other gets it. A name
// cached as some other resource is not a sound and gives an empty result.
template <class Kind>
std::shared_ptr<Sound> SoundSystem::Load(const std::string& name) {
    std::shared_ptr<Manager<IResource>> cache = framework ? framework->GetResources() : nullptr;
    if (!cache)
        return std::make_shared<Kind>(name);  // nowhere to keep it yet: the engine makes the cache
    std::shared_ptr<IResource>& entry = (*cache)[name];
    if (!entry)
        entry = std::make_shared<Kind>(name);
    return std::dynamic_pointer_cast<Sound>(entry);
}

std::shared_ptr<ISound> SoundSystem::LoadMusic(const std::string& name) {
    // The previous music is not stopped: it plays on until someone stops it.
    music = Load<Music>(name);
    return music;
}

std::shared_ptr<const ISound> SoundSystem::LoadSound(const std::string& name) {
    return Load<Sound>(name);
}

void SoundSystem::SetMusicEnabled(bool on) {
    music_on = on;
    if (music)
        music->SetEnabled(on);
}

std::shared_ptr<ISoundSystem> CreateSoundSystemOn(IClientFramework* framework, ALCdevice* device,
                                                  const ALCint* attributes) {
    return std::make_shared<SoundSystem>(framework, device, attributes);
}

}  // namespace sound

std::shared_ptr<ISoundSystem> CreateSoundSystem(IClientFramework* framework) {
    return std::make_shared<sound::SoundSystem>(framework);
}
