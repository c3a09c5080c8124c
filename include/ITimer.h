// The frame clock.
#pragma once
#include <cstdint>
#include "IObject.h"

struct ITimer : IObject {
    virtual float Tick() = 0;             // seconds since the previous Tick
    virtual std::uint32_t msec() = 0;     // the 32-bit millisecond clock
    virtual float fps() = 0;
    virtual void Reset() = 0;
};
