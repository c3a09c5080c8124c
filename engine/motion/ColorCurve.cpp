/*
 * Samples a list of colour keys by linear interpolation, and builds that list from ColorCurveValue
 * children as they are attached, keeping it sorted by time so the sampler can binary-search it.
 */
#include "motion/ColorCurve.h"
#include <algorithm>

namespace client::pflow {

math::Color SampleColorKeys(const ColorKeys& keys, float x) {
    if (keys.empty())
        return math::Color();
    // upper_bound finds the first key strictly after x, so an x equal to a key's time gets that
    // key's colour exactly; with keys at 0 and 1 and x = 0.25, the blend factor is 0.25.
    auto after = std::upper_bound(keys.begin(), keys.end(), x,
                                  [](float value, const ColorKey& key) { return value < key.first; });
    // Before the first key and past the last one, the end colour holds.
    if (after == keys.begin())
        return keys.front().second;
    const ColorKey& before = *(after - 1);
    if (after == keys.end())
        return before.second;
    math::Color out;
    return math::Color::Lerp(out, (x - before.first) / (after->first - before.first), before.second,
                             after->second);
}

ColorCurve::ColorCurve() : Entity("Object#") {}

void ColorCurve::AddChild(std::shared_ptr<Entity> child) {
    // The value entity is read here and not attached as a child.
    if (auto* value = dynamic_cast<ColorCurveValue*>(child.get())) {
        AddKey(value->time, value->colour);
        return;
    }
    Entity::AddChild(std::move(child));
}

void ColorCurve::AddKey(float time, math::Color colour) {
    const ColorKey key(time, colour);
    auto less = [](const ColorKey& a, const ColorKey& b) {
        return a.first < b.first || (a.first == b.first && a.second.internal < b.second.internal);
    };
    // Keys with equal times stay, ordered by colour; a new key goes after any equal ones.
    keys.insert(std::upper_bound(keys.begin(), keys.end(), key, less), key);
}

ColorCurveValue::ColorCurveValue() : Entity("Object#") {}

}  // namespace client::pflow
