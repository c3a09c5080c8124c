// Any bytes as an Ogg Vorbis sound, loaded as the game loads effects and music: decoded
// samples or the logged failure, never a crash, hang or unbounded allocation.
#include <cstdint>
#include <cstdlib>
#include "launcher/Sound.h"
#include "launcher/SoundSystem.h"
#include "support/FakeFramework.h"
#include "support/MemoryFileSystem.h"

namespace {
// The launcher's sound system reads through its own framework, not the engine's.
FakeFramework& Framework() {
    static FakeFramework framework;
    if (!framework.file_system)
        framework.file_system = std::make_shared<MemoryFileSystem>();
    framework.lines.clear();
    return framework;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("ALSOFT_DRIVERS", "null", 0);  // decoded sounds are uploaded, never heard
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FakeFramework& framework = Framework();
    static_cast<MemoryFileSystem&>(*framework.file_system)
        .Add("sounds/fuzz.ogg", std::vector<unsigned char>(data, data + size));
    static sound::SoundSystem system(&framework);
    std::shared_ptr<const ISound> effect = system.LoadSound("sounds/fuzz.ogg");
    std::shared_ptr<ISound> music = system.LoadMusic("sounds/fuzz.ogg");
    if (!effect || !music || music->length() < 0.0f)
        __builtin_trap();
    music->Play(0.0f, false);
    music->Stop();
    return 0;
}
