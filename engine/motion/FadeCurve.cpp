/*
 * Eases 0 to 1 symmetrically, flat at both ends: at x = 0.5 both halves give 0.5, since c = 0.5
 * and 2 × 0.25 = 0.5.
 */
#include <cmath>
#include "motion/IAnimation.h"

namespace client {
namespace animation {

float FadeCurve(float x) {
    const float pi = 3.1415927f;
    if (x <= 0.5f) {
        const float c = (1 - std::cos(pi * x)) / 2;
        return 2 * c * c;
    }
    const float c = (1 - std::cos(pi * (1 - x))) / 2;
    return 1 - 2 * c * c;
}

}  // namespace animation
}  // namespace client
