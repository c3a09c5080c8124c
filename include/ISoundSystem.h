// Sound effects and music.
#pragma once
#include <memory>
#include <string>
#include "IObject.h"

struct ISound : IObject {
    virtual void Play(float volume, bool loop) = 0;
    virtual void Stop() = 0;
    virtual void Pause() = 0;
    virtual bool loaded() = 0;
    virtual void SetEnabled(bool on) = 0;
    virtual void SetVolume(float volume) = 0;
    virtual float GetVolume() = 0;
    virtual float length() = 0;  // seconds
};

// Effects and music each have their own on and off setting: SetSoundEnabled and SetMusicEnabled
// set them, and sound_enabled and music_enabled read them.
struct ISoundSystem : IObject {
    virtual std::shared_ptr<ISound> LoadMusic(const std::string& name) = 0;
    // Unlike LoadMusic's, the sound comes back as const.
    virtual std::shared_ptr<const ISound> LoadSound(const std::string& name) = 0;
    virtual bool sound_enabled() = 0;
    virtual bool music_enabled() = 0;
    virtual void SetSoundEnabled(bool on) = 0;
    virtual void SetMusicEnabled(bool on) = 0;
    virtual void Reserved(int) = 0;
    virtual std::shared_ptr<ISound> GetMusic() = 0;
};
