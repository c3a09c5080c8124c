// The whole math library: value types, colours, easing curves and the random generator.
#pragma once
#include "foundation/math/Box.h"
#include "foundation/math/Color.h"
#include "foundation/math/Easing.h"
#include "foundation/math/Light.h"
#include "foundation/math/Line.h"
#include "foundation/math/Matrix.h"
#include "foundation/math/Quaternion.h"
#include "foundation/math/Random.h"
#include "foundation/math/Scalar.h"
#include "foundation/math/Vector.h"
