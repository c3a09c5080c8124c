// Easing curves in the classic (time, begin, change, duration) form: each gives b at t = 0
// and b + c at t = d and eases in, out, or both ways between them. t is not clamped (values
// outside 0..d extrapolate) and d = 0 is not guarded. The curves hold no data.
#pragma once

namespace math {

// Selects a curve; values are fixed (scripts and data files use them).
enum class InterpolationType {
    Linear = 0, Sine = 1, Quint = 2, Quart = 3, Quad = 4, Expo = 5,
    Elastic = 6, Cubic = 7, Circ = 8, Bounce = 9, Back = 10,
};

// Selects the form of a curve.
enum class EaseFlags { In = 0, Out = 1, InOut = 2 };

class Easing {
public:
    virtual ~Easing() = default;
    virtual float In(float t, float b, float c, float d) const = 0;
    virtual float Out(float t, float b, float c, float d) const = 0;
    virtual float InOut(float t, float b, float c, float d) const = 0;

    // The form the flag names; an unknown flag eases in.
    float Ease(EaseFlags form, float t, float b, float c, float d) const {
        switch (form) {
            case EaseFlags::Out: return Out(t, b, c, d);
            case EaseFlags::InOut: return InOut(t, b, c, d);
            default: return In(t, b, c, d);
        }
    }
};

#define LM_EASING_CURVE(Name)                                         \
    class Name : public Easing {                                      \
    public:                                                           \
        float In(float t, float b, float c, float d) const override;  \
        float Out(float t, float b, float c, float d) const override; \
        float InOut(float t, float b, float c, float d) const override; \
    };
LM_EASING_CURVE(Linear)
LM_EASING_CURVE(Sine)
LM_EASING_CURVE(Quint)
LM_EASING_CURVE(Quart)
LM_EASING_CURVE(Quad)
LM_EASING_CURVE(Expo)
LM_EASING_CURVE(Elastic)
LM_EASING_CURVE(Cubic)
LM_EASING_CURVE(Circ)
LM_EASING_CURVE(Bounce)
LM_EASING_CURVE(Back)
#undef LM_EASING_CURVE

// The shared curve of a type: curves are stateless, so controllers can hold this one
// instead of making their own. Any value other than 1 to 10 selects Linear.
const Easing& GetEasing(InterpolationType type);

}  // namespace math
