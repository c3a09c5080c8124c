// The sound system, heard through OpenAL Soft's loopback device: what plays is rendered
// into memory and measured. Test sounds are made with sox when the tests first need them.
//
// Sections:
//   playing
//   loading and the cache
//   files that cannot be played
//   switches and music
//   the memory stream
//   without a device
#define AL_ALEXT_PROTOTYPES
#include <AL/alc.h>
#include <AL/alext.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>
#include "launcher/FileSystem.h"
#include "launcher/MemoryStream.h"
#include "launcher/Sound.h"
#include "launcher/SoundSystem.h"
#include "support/TempFolder.h"
#include "support/ZipWriter.h"
#include "support/FakeFramework.h"

namespace {

constexpr int rate = 44100;
constexpr double amplitude = 0.5;  // of the test tones, so the encoder has head room

struct SoundFile {
    const char* name;
    const char* sox;  // how sox makes it, after the output's name
};

const SoundFile sound_files[] = {
    {"tone440.ogg", "-r 44100 -c 1 %s synth 1 sine 440 vol 0.5"},
    {"low220.ogg", "-r 44100 -c 1 %s synth 1 sine 220 vol 0.5"},
    {"two_seconds.ogg", "-r 22050 -c 1 %s synth 2 sine 330 vol 0.5"},
    {"stereo.ogg", "-r 44100 -c 2 %s synth 0.5 sine 440 vol 0.5"},
    {"six.ogg", "-r 44100 -c 6 %s synth 0.25 sine 440 vol 0.5"},
    {"noise.ogg", "-r 22050 -c 1 %s synth 3 whitenoise vol 0.3"},  // several pages
};

// The folder of test sounds in the build tree, made once; tests running side by side each
// write under a private name and rename, so none sees a half-written file.
std::string SoundFolder() {
    std::string folder = std::string(LM_BUILD_DIR) + "/tests/launcher_files_sounds";
    std::filesystem::create_directories(folder);
    for (const SoundFile& file : sound_files) {
        std::string path = folder + "/" + file.name;
        if (std::filesystem::exists(path))
            continue;
        std::string partial = folder + "/partial" + std::to_string(getpid()) + ".ogg";
        char arguments[256];
        std::snprintf(arguments, sizeof arguments, file.sox, partial.c_str());
        std::string command = std::string("sox -q -n ") + arguments;
        if (std::system(command.c_str()) != 0)
            throw std::runtime_error("sox failed: " + command);
        std::filesystem::rename(partial, path);
    }
    return folder;
}

class Sounds : public ::testing::Test {
protected:
    void SetUp() override {
        framework.file_system = CreateFileSystem(&framework);
        framework.file_system->AddPath(SoundFolder());
        framework.resources = std::make_shared<Manager<IResource>>();
        device = alcLoopbackOpenDeviceSOFT(nullptr);
        ASSERT_NE(device, nullptr);
        const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_MONO_SOFT, ALC_FORMAT_TYPE_SOFT,
                                     ALC_FLOAT_SOFT, ALC_FREQUENCY, rate, 0};
        framework.sound_system = sound::CreateSoundSystemOn(&framework, device, attributes);
        system = framework.sound_system;
        ASSERT_FALSE(framework.Logged(2, "Failed to initialize OpenAL"));
    }

    void TearDown() override {
        framework.resources.reset();
        system.reset();
        framework.sound_system.reset();
    }

    // Renders the next stretch of output and gives its RMS.
    double Rms(double seconds) {
        std::vector<float> out(size_t(seconds * rate));
        alcRenderSamplesSOFT(device, out.data(), ALCsizei(out.size()));
        double sum = 0;
        for (float v : out)
            sum += double(v) * v;
        return std::sqrt(sum / double(out.size()));
    }

    // OpenAL Soft fades a change of gain in over one mixing update; measure after it.
    void Settle() { Rms(0.1); }

    FakeFramework framework;
    std::shared_ptr<ISoundSystem> system;
    ALCdevice* device = nullptr;
};

const double tone_rms = amplitude / std::sqrt(2.0);

ISound& Playable(const std::shared_ptr<const ISound>& sound) { return const_cast<ISound&>(*sound); }

// --- playing -------------------------------------------------------------------------------------
TEST_F(Sounds, ToneRendersAtItsRmsAndPitch) {
    std::shared_ptr<const ISound> tone = system->LoadSound("tone440.ogg");
    ASSERT_TRUE(tone && Playable(tone).loaded());
    EXPECT_NEAR(Rms(0.1), 0.0, 1e-6);  // nothing plays before Play

    Playable(tone).Play(1.0f, false);
    Rms(0.05);  // past the start
    std::vector<float> out(rate / 2);
    alcRenderSamplesSOFT(device, out.data(), ALCsizei(out.size()));
    double sum = 0;
    int crossings = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        sum += double(out[i]) * out[i];
        crossings += i > 0 && (out[i - 1] < 0) != (out[i] < 0);
    }
    EXPECT_NEAR(std::sqrt(sum / double(out.size())), tone_rms, tone_rms * 0.03);
    EXPECT_NEAR(crossings, 440, 4);  // two a cycle, half a second

    Playable(tone).SetVolume(0.5f);
    Settle();
    EXPECT_NEAR(Rms(0.2), tone_rms * 0.5, tone_rms * 0.03);
    EXPECT_FLOAT_EQ(Playable(tone).GetVolume(), 0.5f);
    Rms(0.25);  // the rest of the second
    EXPECT_NEAR(Rms(0.1), 0.0, 1e-6);  // not looping: it has ended
}

TEST_F(Sounds, LoopingPlaysOnAndStopAndPauseSilence) {
    std::shared_ptr<ISound> tone = system->LoadMusic("tone440.ogg");
    tone->Play(1.0f, true);
    Rms(1.5);
    EXPECT_NEAR(Rms(0.2), tone_rms, tone_rms * 0.05);  // past its one second: looping
    tone->Pause();
    EXPECT_NEAR(Rms(0.1), 0.0, 1e-6);
    tone->Play(1.0f, true);
    EXPECT_GT(Rms(0.1), tone_rms * 0.9);
    tone->Stop();
    EXPECT_NEAR(Rms(0.1), 0.0, 1e-6);
}

struct VolumeCase {
    float volume;
    double heard;  // the share of the tone's RMS heard
};

// A volume is a fraction: one past either end plays at that end, by Play and by SetVolume alike
// (a refused gain would leave the loudness before, full on a new source), and reads back as given.
TEST_F(Sounds, VolumesOutsideZeroToOnePlayAtTheirEnds) {
    const VolumeCase cases[] = {{-1.0f, 0.0}, {60.0f, 1.0}, {2.0f, 1.0}, {-0.01f, 0.0}, {NAN, 0.0}, {0.25f, 0.25}};
    ISound& tone = Playable(system->LoadSound("tone440.ogg"));
    for (const VolumeCase& c : cases) {
        tone.Play(c.volume, true);
        Settle();
        EXPECT_NEAR(Rms(0.2), tone_rms * c.heard, tone_rms * 0.03) << "Play(" << c.volume << ")";
        tone.SetVolume(0.5f);
        Settle();
        tone.SetVolume(c.volume);
        Settle();
        EXPECT_NEAR(Rms(0.2), tone_rms * c.heard, tone_rms * 0.03) << "SetVolume(" << c.volume << ")";
        if (std::isnan(c.volume))
            EXPECT_TRUE(std::isnan(tone.GetVolume()));
        else
            EXPECT_FLOAT_EQ(tone.GetVolume(), c.volume) << "read back as given";
        tone.Stop();
    }
}

// --- loading and the cache -----------------------------------------------------------------------
std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct LengthCase {
    const char* name;
    float seconds;
};

TEST_F(Sounds, LengthComesFromTheDecodedSamples) {
    const LengthCase cases[] = {
        {"two_seconds.ogg", 2.0f},  // 22050 Hz mono
        {"tone440.ogg", 1.0f},
        {"stereo.ogg", 0.5f},
        {"missing.ogg", 0.0f},
    };
    for (const LengthCase& c : cases)
        EXPECT_FLOAT_EQ(Playable(system->LoadSound(c.name)).length(), c.seconds) << c.name;
}

TEST_F(Sounds, SameNameLoadsOnceThroughTheCache) {
    std::shared_ptr<const ISound> first = system->LoadSound("tone440.ogg");
    EXPECT_EQ(system->LoadSound("tone440.ogg"), first);
    EXPECT_EQ(system->LoadMusic("tone440.ogg"), first);  // whichever kind came first made it
    ASSERT_EQ(framework.resources->size(), 1u);
    EXPECT_EQ(std::dynamic_pointer_cast<const ISound>(
                  std::dynamic_pointer_cast<sound::Sound>(framework.resources->at("tone440.ogg"))),
              first);

    std::shared_ptr<ISound> music = system->LoadMusic("low220.ogg");
    EXPECT_TRUE(std::dynamic_pointer_cast<sound::Music>(music));
    EXPECT_EQ(system->LoadSound("low220.ogg"), music);

    framework.resources->clear();
    std::shared_ptr<const ISound> again = system->LoadSound("tone440.ogg");
    EXPECT_NE(again, first);  // read and decoded anew
    EXPECT_TRUE(Playable(again).loaded());
}

TEST_F(Sounds, NameCachedAsAnotherKindIsNotASound) {
    (*framework.resources)["tone440.ogg"] = std::make_shared<File>("tone440.ogg");
    EXPECT_FALSE(system->LoadSound("tone440.ogg"));
    EXPECT_FALSE(system->LoadMusic("tone440.ogg"));
    EXPECT_FALSE(system->GetMusic());
}

// --- files that cannot be played -----------------------------------------------------------------
struct BadFileCase {
    const char* name;
    const char* line;
};

TEST_F(Sounds, FilesThatCannotBePlayedAreLoggedAndLeftUnloaded) {
    std::string folder = SoundFolder();
    std::string noise = ReadWhole(folder + "/noise.ogg");
    // A damaged page in the middle leaves a hole in the stream.
    std::string spoiled = noise;
    size_t page = spoiled.find("OggS", spoiled.size() / 2);
    ASSERT_NE(page, std::string::npos);
    for (size_t i = page + 100; i < page + 132; ++i)
        spoiled[i] = char(spoiled[i] ^ 0x5A);
    // Headers and no audio at all.
    std::string silent = noise.substr(0, noise.find("OggS", noise.find("OggS", 4) + 4));
    TempFolder temp("lm-sounds");
    ziptest::WriteFile(temp.path + "/garbage.ogg", std::string(4000, 'x'));
    ziptest::WriteFile(temp.path + "/spoiled.ogg", spoiled);
    ziptest::WriteFile(temp.path + "/header_only.ogg", noise.substr(0, 200));
    ziptest::WriteFile(temp.path + "/no_audio.ogg", silent);
    ziptest::WriteFile(temp.path + "/two_rates.ogg", ReadWhole(folder + "/tone440.ogg") + noise);
    framework.file_system->AddPath(temp.path);

    const BadFileCase cases[] = {
        {"missing.ogg", "Cannot open missing.ogg for reading."},
        {"garbage.ogg", "Cannot open garbage.ogg for decoding."},
        {"header_only.ogg", "Cannot open header_only.ogg for decoding."},
        {"spoiled.ogg", "Error decoding spoiled.ogg"},
        {"no_audio.ogg", "Error decoding no_audio.ogg"},
        {"two_rates.ogg", "Error decoding two_rates.ogg"},  // links that cannot share a buffer
        {"six.ogg", "six.ogg has 6 channels; only mono and stereo sounds are played"},
    };
    for (const BadFileCase& c : cases) {
        std::shared_ptr<const ISound> bad = system->LoadSound(c.name);
        ASSERT_TRUE(bad) << c.name;  // the object exists, unloaded
        EXPECT_FALSE(Playable(bad).loaded()) << c.name;
        EXPECT_TRUE(framework.Logged(2, c.line)) << c.line;
        Playable(bad).Play(1.0f, true);
        Playable(bad).SetVolume(0.7f);
        EXPECT_NEAR(Rms(0.05), 0.0, 1e-6) << c.name;
        Playable(bad).Stop();
    }
    // The process goes on: a good sound still plays.
    std::shared_ptr<const ISound> good = system->LoadSound("tone440.ogg");
    Playable(good).Play(1.0f, false);
    EXPECT_GT(Rms(0.1), tone_rms * 0.5);
}

// The Ogg page checksum: CRC-32 with polynomial 0x04C11DB7, most significant bit first, no
// reflection, starting at 0, over the page with its checksum field zeroed.
void FixPageChecksum(std::string& file, size_t page) {
    const size_t segments = static_cast<unsigned char>(file[page + 26]);
    size_t length = 27 + segments;
    for (size_t i = 0; i < segments; ++i)
        length += static_cast<unsigned char>(file[page + 27 + i]);
    for (size_t i = 22; i < 26; ++i)
        file[page + i] = 0;
    std::uint32_t crc = 0;
    for (size_t i = 0; i < length; ++i) {
        crc ^= std::uint32_t(static_cast<unsigned char>(file[page + i])) << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = crc & 0x80000000u ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    for (int i = 0; i < 4; ++i)
        file[page + 22 + i] = char((crc >> (8 * i)) & 0xFF);
}

// A copy of an Ogg Vorbis file whose identification header states another sample rate: the
// audio decodes as before, to be played at that rate.
std::string WithSampleRate(std::string file, std::uint32_t rate) {
    const size_t packet = 27 + static_cast<unsigned char>(file[26]);
    EXPECT_EQ(file.compare(packet, 7, "\x01vorbis"), 0);
    for (int i = 0; i < 4; ++i)
        file[packet + 12 + i] = char((rate >> (8 * i)) & 0xFF);
    FixPageChecksum(file, 0);
    return file;
}

// A Vorbis header may state any 32-bit rate; one past what can be played (4294967295 does not
// even fit OpenAL's int) is refused like an undecodable file: logged, unloaded, silent.
TEST_F(Sounds, SampleRatesThatCannotBePlayedAreRefused) {
    const std::string tone = ReadWhole(SoundFolder() + "/tone440.ogg");  // 1 s, 44100 Hz
    TempFolder temp("lm-sounds");
    const struct {
        const char* name;
        std::uint32_t rate;
        bool plays;
    } cases[] = {
        {"rate_max32.ogg", 0xFFFFFFFFu, false}, {"rate_2e31.ogg", 0x80000000u, false},
        {"rate_768001.ogg", 768001u, false},    {"rate_768000.ogg", 768000u, true},
        {"rate_1.ogg", 1u, true},               {"rate_88200.ogg", 88200u, true},
    };
    for (const auto& c : cases)
        ziptest::WriteFile(temp.path + "/" + c.name, WithSampleRate(tone, c.rate));
    framework.file_system->AddPath(temp.path);

    for (const auto& c : cases) {
        const size_t lines = framework.lines.size();
        std::shared_ptr<const ISound> sound = system->LoadSound(c.name);
        ASSERT_TRUE(sound) << c.name;
        EXPECT_EQ(Playable(sound).loaded(), c.plays) << c.name;
        if (c.plays) {
            EXPECT_EQ(framework.lines.size(), lines) << c.name;
            EXPECT_FLOAT_EQ(Playable(sound).length(), float(44100.0 / c.rate)) << c.name;
            continue;
        }
        ASSERT_EQ(framework.lines.size(), lines + 1) << c.name;
        EXPECT_EQ(framework.lines.back().level, 2);
        EXPECT_EQ(framework.lines.back().text, std::string(c.name) + " has a sample rate of " +
                                                  std::to_string(c.rate) +
                                                  " Hz; only rates from 1 to 768000 Hz are played");
        EXPECT_EQ(Playable(sound).length(), 0.0f) << c.name;
        Playable(sound).Play(1.0f, true);
        EXPECT_NEAR(Rms(0.05), 0.0, 1e-6) << c.name;
        Playable(sound).Stop();
    }

    // Played at twice its rate, the tone is an octave up and over in half a second.
    std::shared_ptr<const ISound> fast = system->LoadSound("rate_88200.ogg");
    Playable(fast).Play(1.0f, false);
    Rms(0.05);
    std::vector<float> out(rate / 4);
    alcRenderSamplesSOFT(device, out.data(), ALCsizei(out.size()));
    int crossings = 0;
    for (size_t i = 1; i < out.size(); ++i)
        crossings += (out[i - 1] < 0) != (out[i] < 0);
    EXPECT_NEAR(crossings, 440, 6);  // 880 Hz, two a cycle, a quarter of a second
    Rms(0.25);
    EXPECT_NEAR(Rms(0.1), 0.0, 1e-6) << "over after half a second";
}

// The file system opens an empty file as nothing, as it does a missing one; the line tells
// them apart.
TEST_F(Sounds, AnEmptyFileSaysItIsEmpty) {
    TempFolder temp("lm-sounds");
    ziptest::WriteFile(temp.path + "/empty.ogg", std::string());
    framework.file_system->AddPath(temp.path);
    const size_t lines = framework.lines.size();
    std::shared_ptr<const ISound> empty = system->LoadSound("empty.ogg");
    ASSERT_TRUE(empty);
    EXPECT_FALSE(Playable(empty).loaded());
    ASSERT_EQ(framework.lines.size(), lines + 1);
    EXPECT_EQ(framework.lines.back().text, "Cannot open empty.ogg for reading: the file is empty.");
    system->LoadSound("missing.ogg");
    EXPECT_EQ(framework.lines.back().text, "Cannot open missing.ogg for reading.");
}

// --- switches and music --------------------------------------------------------------------------
TEST_F(Sounds, SoundSwitchOffSkipsEffects) {
    std::shared_ptr<const ISound> effect = system->LoadSound("tone440.ogg");
    system->SetSoundEnabled(false);
    EXPECT_FALSE(system->sound_enabled());
    Playable(effect).Play(1.0f, true);
    EXPECT_NEAR(Rms(0.2), 0.0, 1e-6);
    system->SetSoundEnabled(true);
    EXPECT_NEAR(Rms(0.1), 0.0, 1e-6);  // the switch alone starts nothing
    Playable(effect).Play(1.0f, true);
    EXPECT_NEAR(Rms(0.2), tone_rms, tone_rms * 0.05);
    system->SetSoundEnabled(false);
    EXPECT_NEAR(Rms(0.2), tone_rms, tone_rms * 0.05);  // playing effects are left alone
}

TEST_F(Sounds, MusicPlaysSilentlyUntilTheMusicSwitchIsOn) {
    system->SetMusicEnabled(false);
    std::shared_ptr<ISound> music = system->LoadMusic("tone440.ogg");
    EXPECT_EQ(system->GetMusic(), music);
    music->Play(1.0f, true);
    EXPECT_NEAR(Rms(0.2), 0.0, 1e-6);
    system->SetMusicEnabled(true);
    Settle();
    EXPECT_NEAR(Rms(0.2), tone_rms, tone_rms * 0.05);
}

TEST_F(Sounds, DeactivationMutesTheCurrentMusic) {
    std::shared_ptr<ISound> music = system->LoadMusic("tone440.ogg");
    music->Play(0.8f, true);
    EXPECT_NEAR(Rms(0.2), tone_rms * 0.8, tone_rms * 0.05);
    system->GetMusic()->SetEnabled(false);  // the window went inactive
    Settle();
    EXPECT_NEAR(Rms(0.2), 0.0, 1e-6);
    system->GetMusic()->SetEnabled(true);
    Settle();
    EXPECT_NEAR(Rms(0.2), tone_rms * 0.8, tone_rms * 0.05);

    system->SetMusicEnabled(false);
    music->SetEnabled(true);  // active again, but music is switched off
    Settle();
    EXPECT_NEAR(Rms(0.2), 0.0, 1e-6);
    music->SetVolume(0.5f);  // a new volume is heard whatever the switches say
    Settle();
    EXPECT_NEAR(Rms(0.2), tone_rms * 0.5, tone_rms * 0.05);
}

TEST_F(Sounds, PreviousMusicPlaysOnUntilStopped) {
    std::shared_ptr<ISound> first = system->LoadMusic("tone440.ogg");
    first->Play(1.0f, true);
    std::shared_ptr<ISound> second = system->LoadMusic("low220.ogg");
    second->Play(1.0f, true);
    EXPECT_EQ(system->GetMusic(), second);
    // Two tones of different pitch add in power.
    EXPECT_NEAR(Rms(0.5), tone_rms * std::sqrt(2.0), tone_rms * 0.06);
    first->Stop();
    Settle();
    EXPECT_NEAR(Rms(0.2), tone_rms, tone_rms * 0.05);
}

TEST_F(Sounds, WithoutAResourceCacheSoundsStillLoad) {
    framework.resources.reset();
    std::shared_ptr<const ISound> tone = system->LoadSound("tone440.ogg");
    ASSERT_TRUE(tone);
    EXPECT_TRUE(Playable(tone).loaded());
}

// --- the memory stream ---------------------------------------------------------------------------
struct SeekCase {
    long start;
    ogg_int64_t offset;
    int origin;
    int result;
    long position;
};

// The decoder learns the stream's length by seeking to the end and asking where it is.
TEST(MemoryStream, SeeksAndReadsLikeTheCLibrary) {
    const std::vector<unsigned char> bytes(100, 7);
    const SeekCase cases[] = {
        {10, 0, SEEK_END, 0, 100},     // the end itself
        {10, -30, SEEK_END, 0, 70},
        {10, 1, SEEK_END, -1, 10},     // past the end: refused, position kept
        {10, -101, SEEK_END, -1, 10},
        {10, 25, SEEK_SET, 0, 25},
        {10, -1, SEEK_SET, -1, 10},
        {10, 5, SEEK_CUR, 0, 15},
        {10, -11, SEEK_CUR, -1, 10},
        {10, INT64_MAX, SEEK_CUR, -1, 10},
        {10, INT64_MAX, SEEK_END, -1, 10},
        {10, 3, 77, 0, 10},            // an unknown origin stays where it is
    };
    ov_callbacks callbacks = sound::MemoryStreamCallbacks();
    for (const SeekCase& c : cases) {
        sound::MemoryStream stream{bytes, size_t(c.start)};
        EXPECT_EQ(callbacks.seek_func(&stream, c.offset, c.origin), c.result) << c.offset << " " << c.origin;
        EXPECT_EQ(callbacks.tell_func(&stream), c.position) << c.offset << " " << c.origin;
    }
    sound::MemoryStream stream{bytes, 90};
    unsigned char to[64];
    EXPECT_EQ(callbacks.read_func(to, 1, sizeof to, &stream), 10u);
    EXPECT_EQ(callbacks.read_func(to, 1, sizeof to, &stream), 0u);
    EXPECT_EQ(callbacks.tell_func(&stream), 100);
    EXPECT_EQ(callbacks.close_func(&stream), 0);
}

// --- without a device ----------------------------------------------------------------------------
// A machine without a sound device: the system says so once and everything goes on
// silently. OpenAL reads its driver list once per process, so this runs in a fresh one.
TEST(SoundWithoutDevice, LogsAndRunsOnSilently) {
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_EXIT(
        {
            setenv("ALSOFT_DRIVERS", "no-such-driver", 1);
            FakeFramework framework;
            framework.file_system = CreateFileSystem(&framework);
            framework.file_system->AddPath(SoundFolder());
            framework.resources = std::make_shared<Manager<IResource>>();
            framework.sound_system = CreateSoundSystem(&framework);
            bool logged = framework.Logged(2, "Failed to initialize OpenAL");
            std::shared_ptr<ISound> music = framework.sound_system->LoadMusic("two_seconds.ogg");
            music->Play(1.0f, true);
            music->SetEnabled(false);
            music->SetVolume(0.3f);
            music->Pause();
            music->Stop();
            bool decoded = music->loaded() && music->length() == 2.0f;
            framework.resources.reset();
            framework.sound_system.reset();
            std::exit(logged && decoded ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
