// Sound effects and music: an Ogg Vorbis file decoded whole into one OpenAL buffer,
// played by one OpenAL source.
#pragma once
#include <AL/al.h>
#include <string>
#include <vector>
#include "ISoundSystem.h"
#include "Resource.h"

namespace sound {

// An effect. Its resource name is its file name, so the resource cache can hold it.
class Sound : public ISound, public shared::Resource {
public:
    // Reads and decodes the file through the framework's file system. A file that is
    // missing or cannot be decoded is logged and leaves the sound unloaded: it exists,
    // and its operations have no audible effect.
    explicit Sound(const std::string& name);
    ~Sound() override;

    void Play(float volume, bool loop) override;
    void Stop() override;
    void Pause() override;
    bool loaded() override { return !samples.empty(); }
    void SetEnabled(bool on) override;
    void SetVolume(float volume) override;
    float GetVolume() override { return volume; }
    float length() override;

    // Whether the switch of this sound's kind is on, and whether Play is skipped when it
    // is off (an effect is skipped; music starts silently, so that it can be switched on).
    virtual bool IsCategoryEnabled();
    virtual bool SkipsWhenDisabled() { return true; }

private:
    bool Decode(const std::vector<unsigned char>& file);
    void Upload();
    bool Live() const;  // the source exists in the OpenAL context that is open now

    bool enabled = true;
    float volume = 1.0f;
    ALenum format = 0;
    int frequency = 0;
    std::vector<unsigned char> samples;
    ALuint buffer = 0;
    ALuint source = 0;
    unsigned context = 0;  // which opening of OpenAL the buffer and source belong to
};

class Music : public Sound {
public:
    explicit Music(const std::string& name) : Sound(name) {}

    bool IsCategoryEnabled() override;
    bool SkipsWhenDisabled() override { return false; }
};

}  // namespace sound
