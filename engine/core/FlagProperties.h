// The script face of the flag word that entities and widgets share (core/ObjectFlags.h): one
// boolean property per flag, the same 21 names on core.Object and core.Widget. "selected" is
// not among them: each class binds it to its own focus handling. "disposed" and "hovered" are
// read-only, since the engine alone sets them. What a flag does differs between the two
// classes, so each binding file gives its own texts.
#pragma once
#include <boost/python.hpp>
#include <cstdint>
#include "core/ObjectFlags.h"

namespace client {

// One text for each flag property, as help() shows it.
struct FlagPropertyDocs {
    const char* disposed = nullptr;
    const char* hovered = nullptr;
    const char* visible = nullptr;
    const char* nopause = nullptr;
    const char* nohover = nullptr;
    const char* noclip = nullptr;
    const char* notime = nullptr;
    const char* noevents = nullptr;
    const char* nosignals = nullptr;
    const char* noscissor = nullptr;
    const char* nocamframe = nullptr;
    const char* norender = nullptr;
    const char* nosort = nullptr;
    const char* enabled = nullptr;
    const char* workspace = nullptr;
    const char* norotation = nullptr;
    const char* noposition = nullptr;
    const char* noscale = nullptr;
    const char* nocolor = nullptr;
    const char* noupdate = nullptr;
    const char* nohoversolo = nullptr;
};

namespace flag_property {

template <class Object, std::uint32_t Bit>
bool Get(Object& object) {
    return object.HasFlag(Bit);
}

template <class Object, std::uint32_t Bit>
void Set(Object& object, bool value) {
    object.SetFlag(Bit, value);
}

template <class Object, std::uint32_t Bit, class Bound>
void Writable(Bound& bound, const char* name, const char* doc) {
    bound.add_property(name, &Get<Object, Bit>, &Set<Object, Bit>, doc);
}

template <class Object, std::uint32_t Bit, class Bound>
void ReadOnly(Bound& bound, const char* name, const char* doc) {
    bound.add_property(name, &Get<Object, Bit>, doc);
}

}  // namespace flag_property

// Declares the flag properties on a bound class of Object (Entity or Widget: anything with
// HasFlag and SetFlag over the shared flag word).
template <class Object, class Bound>
void DefFlagProperties(Bound& bound, const FlagPropertyDocs& docs) {
    using F = ObjectFlags;
    using namespace flag_property;
    ReadOnly<Object, F::Disposed>(bound, "disposed", docs.disposed);
    ReadOnly<Object, F::Hovered>(bound, "hovered", docs.hovered);
    Writable<Object, F::Visible>(bound, "visible", docs.visible);
    Writable<Object, F::NoPause>(bound, "nopause", docs.nopause);
    Writable<Object, F::NoHover>(bound, "nohover", docs.nohover);
    Writable<Object, F::NoClip>(bound, "noclip", docs.noclip);
    Writable<Object, F::NoTime>(bound, "notime", docs.notime);
    Writable<Object, F::NoEvents>(bound, "noevents", docs.noevents);
    Writable<Object, F::NoSignals>(bound, "nosignals", docs.nosignals);
    Writable<Object, F::NoScissor>(bound, "noscissor", docs.noscissor);
    Writable<Object, F::NoCamFrame>(bound, "nocamframe", docs.nocamframe);
    Writable<Object, F::NoRender>(bound, "norender", docs.norender);
    Writable<Object, F::NoSort>(bound, "nosort", docs.nosort);
    Writable<Object, F::Enabled>(bound, "enabled", docs.enabled);
    Writable<Object, F::Workspace>(bound, "workspace", docs.workspace);
    Writable<Object, F::NoRotation>(bound, "norotation", docs.norotation);
    Writable<Object, F::NoPosition>(bound, "noposition", docs.noposition);
    Writable<Object, F::NoScale>(bound, "noscale", docs.noscale);
    Writable<Object, F::NoColor>(bound, "nocolor", docs.nocolor);
    Writable<Object, F::NoUpdate>(bound, "noupdate", docs.noupdate);
    Writable<Object, F::NoHoverSolo>(bound, "nohoversolo", docs.nohoversolo);
}

}  // namespace client
