// Script class Sound (core.media): a sound effect or music of the launcher's sound system.
#include <boost/python.hpp>
#include <stdexcept>
#include "ISoundSystem.h"
#include "core/ScriptSystem.h"
#include "foundation/framework.h"

namespace bp = boost::python;

namespace {

// The sound system caches sounds by path, so two scripts naming the same file share one
// sound: its volume and its playing state.
std::shared_ptr<ISound> LoadSound(const std::string& path) {
    std::shared_ptr<ISoundSystem> sounds = GetFramework()->GetSoundSystem();
    std::shared_ptr<const ISound> sound = sounds ? sounds->LoadSound(path) : nullptr;
    if (!sound)
        throw std::runtime_error("Can't load sound " + path);
    return std::const_pointer_cast<ISound>(sound);
}

void Play(ISound& sound, float volume, bool loop) { sound.Play(volume, loop); }
bool Loaded(ISound& sound) { return sound.loaded(); }
float GetVolume(ISound& sound) { return sound.GetVolume(); }
void SetVolume(ISound& sound, float volume) { sound.SetVolume(volume); }
float Length(ISound& sound) { return sound.length(); }

}  // namespace

void export_Sound() {
    bp::class_<ISound, std::shared_ptr<ISound>, boost::noncopyable> sound("Sound", bp::no_init);
    sound.def("__init__", bp::make_constructor(&LoadSound))
        .def("Play", &Play, (bp::arg("volume") = 1.0f, bp::arg("loop") = false))
        .def("Pause", &ISound::Pause)
        .def("Stop", &ISound::Stop)
        .add_property("loaded", &Loaded)
        .add_property("volume", &GetVolume, &SetVolume)
        .add_property("length", &Length);
    RegisterScriptClass("c_sound", sound.ptr(), client::SubmoduleClass);
}
