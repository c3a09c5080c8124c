// The flag word that entities and widgets share: one bit per flag, each a script property of
// the same name on both (see core/FlagProperties.h). The bit values are fixed (0x400 is unused);
// a new flag takes a free bit and never moves an old one.
#pragma once
#include <cstdint>

namespace client {

struct ObjectFlags {
    enum : std::uint32_t {
        Disposed = 0x1,
        Visible = 0x2,
        Enabled = 0x4,
        Hovered = 0x8,
        Selected = 0x10,
        NoPause = 0x20,
        NoClip = 0x40,
        NoHover = 0x80,
        NoTime = 0x100,
        NoEvents = 0x200,
        NoSignals = 0x800,
        NoScissor = 0x1000,
        NoRender = 0x2000,
        NoSort = 0x4000,
        Workspace = 0x8000,
        NoRotation = 0x10000,
        NoPosition = 0x20000,
        NoScale = 0x40000,
        NoColor = 0x80000,
        NoUpdate = 0x100000,
        NoHoverSolo = 0x200000,
        NoCamFrame = 0x400000,
    };
};

}  // namespace client
