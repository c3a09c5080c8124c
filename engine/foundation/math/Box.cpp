/*
 * Defines the unit boxes, from the all-zero corner to the all-one corner.
 */
#include "foundation/math/Box.h"

namespace math {

const Box2 Box2::Identity(0, 0, 1, 1);
const Box3 Box3::Identity(0, 0, 0, 1, 1, 1);

}  // namespace math
