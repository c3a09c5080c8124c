#include "launcher/Sound.h"
#include <algorithm>
#include <vorbis/vorbisfile.h>
#include "IFileSystem.h"
#include "LogLevel.h"
#include "launcher/MemoryStream.h"
#include "launcher/SoundSystem.h"

namespace sound {

namespace {

constexpr int chunk_size = 16384;

// Decoding is whole and up front; a stream that would decode to more than this is broken
// or hostile (a few bytes of Vorbis can announce hours of silence).
constexpr size_t max_samples = 256u << 20;

// The sample rates a sound is played at. A Vorbis header may state any 32-bit rate; audio is
// not made past 768 kHz, beyond which OpenAL only steps through the samples at the wrong
// speed, and a rate past the range of int is no buffer frequency at all (the sound would
// load, measure no time and stay silent).
constexpr long min_rate = 1;
constexpr long max_rate = 768000;

// The source's gain for a volume. A volume is a fraction of full loudness; OpenAL refuses a
// negative or NaN gain and keeps the one before (a new source's is 1, full), and caps one above 1
// by itself, so what lies outside 0..1 is held to its end here and a volume of -1 is silent.
float Gain(float volume) { return volume > 0.0f ? std::min(volume, 1.0f) : 0.0f; }

IClientFramework* Framework() {
    SoundSystem* system = CurrentSystem();
    return system ? system->GetFramework() : nullptr;
}

}  // namespace

Sound::Sound(const std::string& name) : shared::Resource(name) {
    IClientFramework* framework = Framework();
    if (!framework)
        return;
    std::shared_ptr<IFileSystem> files = framework->GetFileSystem();
    std::shared_ptr<IFile> file = files ? files->Open(name, true) : nullptr;
    if (!file) {
        // A file that is there but reads as nothing is empty: the file system passes over
        // those without a word, so the line says why.
        if (files && files->CheckFile(name))
            framework->Log(LogLevel::Error, "Cannot open %s for reading: the file is empty.", name.c_str());
        else
            framework->Log(LogLevel::Error, "Cannot open %s for reading.", name.c_str());
        return;
    }
    if (Decode(file->GetBytes()))
        Upload();
}

Sound::~Sound() {
    if (!Live())
        return;
    alSourceStop(source);
    alSourcei(source, AL_BUFFER, 0);
    alDeleteSources(1, &source);
    alDeleteBuffers(1, &buffer);
}

// Decodes the whole file into 16-bit signed little-endian samples. Any failure leaves the
// sound without samples, logged; the game goes on without it.
bool Sound::Decode(const std::vector<unsigned char>& file) {
    IClientFramework* framework = Framework();
    const char* name = GetName().c_str();
    MemoryStream source{file};
    OggVorbis_File stream;
    if (ov_open_callbacks(&source, &stream, nullptr, 0, MemoryStreamCallbacks()) < 0) {
        framework->Log(LogLevel::Error, "Cannot open %s for decoding.", name);
        return false;
    }
    vorbis_info* info = ov_info(&stream, -1);
    int channels = info ? info->channels : 0;
    long rate = info ? info->rate : 0;
    if (channels != 1 && channels != 2) {
        ov_clear(&stream);
        framework->Log(LogLevel::Error, "%s has %d channels; only mono and stereo sounds are played",
                       name, channels);
        return false;
    }
    if (rate < min_rate || rate > max_rate) {
        ov_clear(&stream);
        framework->Log(LogLevel::Error, "%s has a sample rate of %ld Hz; only rates from %ld to %ld Hz are played",
                       name, rate, min_rate, max_rate);
        return false;
    }
    format = channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
    frequency = int(rate);

    std::vector<char> chunk(chunk_size);
    for (;;) {
        int link = 0;
        long got = ov_read(&stream, chunk.data(), chunk_size, 0, 2, 1, &link);
        if (got == 0)
            break;
        // A chained stream whose later links change the layout cannot share one buffer.
        vorbis_info* part = got > 0 ? ov_info(&stream, link) : nullptr;
        if (got < 0 || !part || part->channels != channels || part->rate != rate ||
            samples.size() + size_t(got) > max_samples) {
            ov_clear(&stream);
            samples.clear();
            framework->Log(LogLevel::Error, "Error decoding %s", name);
            return false;
        }
        samples.insert(samples.end(), chunk.begin(), chunk.begin() + got);
    }
    ov_clear(&stream);
    if (samples.empty())
        framework->Log(LogLevel::Error, "Error decoding %s", name);  // a stream without audio
    return !samples.empty();
}

void Sound::Upload() {
    context = OpenContext();
    if (!context)
        return;  // no device: the sound is decoded but silent
    alGetError();
    alGenBuffers(1, &buffer);
    alBufferData(buffer, format, samples.data(), ALsizei(samples.size()), frequency);
    alGenSources(1, &source);
    alSourcei(source, AL_BUFFER, ALint(buffer));
    alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    alGetError();
}

bool Sound::Live() const { return source && context == OpenContext(); }

void Sound::Play(float volume, bool loop) {
    this->volume = volume;
    float gain = Gain(volume);
    if (!IsCategoryEnabled()) {
        if (SkipsWhenDisabled())
            return;
        gain = 0.0f;
    }
    if (!Live())
        return;
    alSourcei(source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    alSourcef(source, AL_GAIN, gain);
    alSourcePlay(source);
}

void Sound::Stop() {
    if (Live())
        alSourceStop(source);
}

void Sound::Pause() {
    if (Live())
        alSourcePause(source);
}

void Sound::SetEnabled(bool on) {
    enabled = on && IsCategoryEnabled();
    if (Live())
        alSourcef(source, AL_GAIN, enabled ? Gain(volume) : 0.0f);
}

void Sound::SetVolume(float volume) {
    this->volume = volume;
    if (Live())
        alSourcef(source, AL_GAIN, Gain(volume));
}

// Computed from the decoded samples, so it holds with or without a device; a sound that
// was never loaded lasts no time.
float Sound::length() {
    if (samples.empty() || frequency < 1)
        return 0.0f;
    size_t channels = format == AL_FORMAT_MONO16 ? 1 : 2;
    size_t frames = samples.size() * 8 / (channels * 16);
    return float(frames) / float(frequency);
}

bool Sound::IsCategoryEnabled() {
    SoundSystem* system = CurrentSystem();
    return !system || system->sound_enabled();
}

bool Music::IsCategoryEnabled() {
    SoundSystem* system = CurrentSystem();
    return !system || system->music_enabled();
}

}  // namespace sound
