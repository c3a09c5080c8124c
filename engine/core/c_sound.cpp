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
std::shared_ptr<ISound> LoadSound(const client::FilePath& path) {
    std::shared_ptr<ISoundSystem> sounds = GetFramework()->GetSoundSystem();
    // With no sound system, or a path the system can't load, sound stays null and the throw below
    // follows; Boost.Python raises it in the script as an exception from Sound(name).
    std::shared_ptr<const ISound> sound = sounds ? sounds->LoadSound(path) : nullptr;
    if (!sound)
        throw std::runtime_error("Can't load sound " + path.bytes);
    // The cache hands out const sounds; casting away const lets Play, Pause, Stop and the volume
    // setter act on the one cached object, so every script holding that path sees the change.
    return std::const_pointer_cast<ISound>(sound);
}

// These free functions take ISound& and are bound as methods and properties whose self is the
// Sound; Play's defaults, volume 1 and no loop, come from its def below.
void Play(ISound& sound, float volume, bool loop) { sound.Play(volume, loop); }
bool Loaded(ISound& sound) { return sound.loaded(); }
float GetVolume(ISound& sound) { return sound.GetVolume(); }
void SetVolume(ISound& sound, float volume) { sound.SetVolume(volume); }
float Length(ISound& sound) { return sound.length(); }

}  // namespace

void export_Sound() {
    // The shared_ptr holder lets the object that make_constructor returns keep the cached sound
    // alive; no_init leaves construction to the __init__ defined next.
    bp::class_<ISound, std::shared_ptr<ISound>, boost::noncopyable> sound(
        "Sound", "A sound loaded from an Ogg Vorbis file, shared by everything that loads the same name.", bp::no_init);
    sound.def("__init__", bp::make_constructor(&LoadSound), "Sound(name): the sound of that file (sounds/click.ogg); loaded says whether it could be read.")
        .def("Play", &Play, (bp::arg("volume") = 1.0f, bp::arg("loop") = false), "Plays the sound at volume (0 to 1, not a percent: a volume above 1 plays as 1 and one below 0 as 0), over and over with loop (a flag: of texts, only '1' and 'true' loop, so loop='yes' plays once).")
        .def("Pause", &ISound::Pause, "Pauses the sound; Play goes on from there.")
        .def("Stop", &ISound::Stop, "Stops the sound.")
        .add_property("loaded", &Loaded, "Whether the file was read (read-only).")
        .add_property("volume", &GetVolume, &SetVolume, "The volume, from 0 to 1: it reads back as set, but one above 1 plays as 1, full loudness, and one below 0 (or NaN) as 0, silent.")
        .add_property("length", &Length, "The sound's length in seconds (read-only).");
    RegisterScriptClass("c_sound", sound.ptr(), client::SubmoduleClass);
}
