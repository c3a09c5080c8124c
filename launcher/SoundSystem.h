// The launcher's sound service: one OpenAL device and context, sounds and music cached by
// file name in the engine's resource cache.
#pragma once
#include <AL/alc.h>
#include <memory>
#include <string>
#include "IFramework.h"
#include "ISoundSystem.h"

namespace sound {

class Sound;

class SoundSystem : public ISoundSystem {
public:
    // Opens the default device, or takes `device` (already open, e.g. a loopback device)
    // with the context attributes it needs. Without a device the system runs silently.
    explicit SoundSystem(IClientFramework* framework, ALCdevice* device = nullptr,
                         const ALCint* attributes = nullptr);
    ~SoundSystem() override;

    std::shared_ptr<ISound> LoadMusic(const std::string& name) override;
    std::shared_ptr<const ISound> LoadSound(const std::string& name) override;
    bool sound_enabled() override { return sound_on; }
    bool music_enabled() override { return music_on; }
    void SetSoundEnabled(bool on) override { sound_on = on; }
    void SetMusicEnabled(bool on) override;
    void Reserved(int) override {}
    std::shared_ptr<ISound> GetMusic() override { return music; }

    IClientFramework* GetFramework() const { return framework; }

private:
    template <class Kind>
    std::shared_ptr<Sound> Load(const std::string& name);

    IClientFramework* framework;
    bool sound_on = true;
    bool music_on = true;
    std::shared_ptr<ISound> music;
};

// The one sound system of the process, or null.
SoundSystem* CurrentSystem();

// Which opening of OpenAL is current: 0 while it is closed, a new number each time it opens,
// so a sound made under an earlier device never touches the names of a later one.
unsigned OpenContext();

// A sound system over a device the caller opened, such as an ALC_SOFT_loopback device
// whose output tests render and measure. The system closes the device.
std::shared_ptr<ISoundSystem> CreateSoundSystemOn(IClientFramework* framework, ALCdevice* device,
                                                  const ALCint* attributes);

}  // namespace sound

std::shared_ptr<ISoundSystem> CreateSoundSystem(IClientFramework* framework);
