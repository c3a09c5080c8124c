// Placeholder sound system that keeps its two switches only; stands until the real one lands.
#include "launcher/SoundSystem.h"

namespace {
class SilentSoundSystem : public ISoundSystem {
public:
    std::shared_ptr<ISound> LoadMusic(const std::string&) override { return nullptr; }
    std::shared_ptr<const ISound> LoadSound(const std::string&) override { return nullptr; }
    bool sound_enabled() override { return sound_; }
    bool music_enabled() override { return music_; }
    void SetSoundEnabled(bool on) override { sound_ = on; }
    void SetMusicEnabled(bool on) override { music_ = on; }
    void Reserved(int) override {}
    std::shared_ptr<ISound> GetMusic() override { return nullptr; }

private:
    bool sound_ = true;
    bool music_ = true;
};
}  // namespace

std::shared_ptr<ISoundSystem> CreateSoundSystem(IClientFramework*) {
    return std::make_shared<SilentSoundSystem>();
}
