// The renderer reads the engine's light and matrices through the shared records: the two
// layouts must agree field by field.
#include <gtest/gtest.h>
#include <cstddef>
#include "foundation/math/Light.h"
#include "foundation/math/Matrix.h"
#include "foundation/math/Vector.h"
#include "light.h"
#include "vertex.h"

// A math::Light's bytes are read as light_t, so equal sizes and an equal offset for every listed
// field keep those reads correct. A mismatch stops the build instead of failing at run time.
static_assert(sizeof(math::Light) == sizeof(light_t), "math::Light is read as light_t");
static_assert(offsetof(math::Light, type) == offsetof(light_t, type), "type");
static_assert(offsetof(math::Light, diffuse) == offsetof(light_t, diffuse), "diffuse");
static_assert(offsetof(math::Light, specular) == offsetof(light_t, specular), "specular");
static_assert(offsetof(math::Light, ambient) == offsetof(light_t, ambient), "ambient");
static_assert(offsetof(math::Light, position) == offsetof(light_t, position), "position");
static_assert(offsetof(math::Light, direction) == offsetof(light_t, direction), "direction");
static_assert(offsetof(math::Light, range) == offsetof(light_t, range), "range");
static_assert(offsetof(math::Light, attenuation) == offsetof(light_t, attenuation), "attenuation");
static_assert(offsetof(math::Light, angle) == offsetof(light_t, angle), "angle");
static_assert(offsetof(math::Light, enabled) == offsetof(light_t, enabled), "enabled");
// Exactly 16 floats leaves no room for padding or extra members beside the elements.
static_assert(sizeof(math::Matrix) == 16 * sizeof(float), "a world matrix is 16 floats");
static_assert(sizeof(math::Vector3) == sizeof(float3_t), "vertex positions are Vector3s");

TEST(EngineLayout, ALightReadsTheSameThroughEitherRecord) {
    math::Light light;
    light.type = math::Light::Spot;
    light.diffuse = math::Color(0x80402010u);
    light.direction = math::Vector3(1, 2, 3);
    light.attenuation.linear = 0.5f;
    light.angle.outer = 0.75f;
    light.enabled = true;
    // Reading back through the other record shows that Spot arrives as 2 on the light_t side. The
    // nested attenuation and angle members confirm that the inner layouts line up too. Only the
    // fields set above are compared.
    const light_t* seen = reinterpret_cast<const light_t*>(&light);
    EXPECT_EQ(seen->type, 2);
    EXPECT_EQ(seen->diffuse, 0x80402010u);
    EXPECT_EQ(seen->direction.z, 3.0f);
    EXPECT_EQ(seen->attenuation.linear, 0.5f);
    EXPECT_EQ(seen->angle.outer, 0.75f);
    EXPECT_TRUE(seen->enabled);
}
