// Births and an explosion from fixed seeds, against values that golden_particles.py works out
// from the generator's formula alone: the order of the random draws is what is checked here.
#include "ParticleTesting.h"

namespace {

using namespace particles_test;

// position x, y, z, age, lifespan, size, random
using Row = std::array<float, 7>;

// One shape of birth: its seed, a factory that builds the birth with only its shape fields set,
// and the five rows its particles must match in the order they are born.
struct ShapeCase {
    const char* name;
    unsigned seed;
    std::function<std::shared_ptr<Birth>()> make;
    std::array<Row, 5> expected;
};

// Compares the seven columns of one particle with a tolerance that scales with the expected value:
// 2e-4 times the larger of 1 and its size. For 15.52766 that allows about 0.0031; for 0.1241493 it
// allows 2e-4.
void ExpectRow(const Particle& p, const Row& row, int i) {
    SCOPED_TRACE(i);
    const float got[7] = {p.position.x, p.position.y, p.position.z, p.age, p.lifespan, p.size, p.random};
    for (int k = 0; k < 7; ++k)
        EXPECT_NEAR(got[k], row[k], 2e-4f * std::max(1.0f, std::fabs(row[k]))) << "column " << k;
}

TEST(ParticleGolden, FiveParticlesOfEachShapeFromAFixedSeed) {
    World world;
    // sqrt(0.5) twice in the quaternion gives a unit quaternion, so the turn rotates the box
    // without scaling it.
    const float s45 = std::sqrt(0.5f);
    const std::vector<ShapeCase> cases = {
        {"box turned a quarter about +z", 1234,
         [s45] {
             auto b = std::make_shared<Box>();
             b->extents = math::Vector3(100, 50, 20);
             b->SetPosition(math::Vector3(10, 0, 0));
             b->SetRotation(math::Quaternion(0, 0, s45, s45));
             b->SetScale(math::Vector3(3, 3, 3));  // not used
             return b;
         },
         {{{15.52766f, -23.27189f, -9.869991f, -1.555452f, 2.735511f, 4.93228f, 0.1241493f},
           {14.69909f, 10.86917f, -7.524338f, -1.274468f, 3.255974f, 4.243111f, 0.7479476f},
           {24.82513f, 17.19871f, -1.686147f, -0.5509049f, 2.856304f, 5.066256f, 0.354564f},
           {-12.55852f, -0.7827997f, -8.007751f, -1.249382f, 2.833415f, 5.042207f, 0.9651173f},
           {30.68468f, -49.98779f, 3.199255f, -1.475204f, 2.615024f, 4.415112f, 0.6187018f}}}},
        {"sphere", 99,
         [] {
             auto b = std::make_shared<Sphere>();
             b->radius = math::Vector2(10, 20);
             b->SetPosition(math::Vector3(0, 0, 5));
             return b;
         },
         {{{-3.716359f, 15.29154f, 11.66776f, -0.8354137f, 3.158772f, 4.28254f, 0.01101718f},
           {8.342197f, 9.705248f, 9.584452f, -1.998535f, 3.174612f, 5.736869f, 0.2043825f},
           {-13.92899f, 0.8143628f, 9.601353f, -1.617344f, 2.524262f, 5.966796f, 0.2965789f},
           {-0.4161967f, 11.90976f, -3.288689f, -1.359844f, 2.641209f, 5.754387f, 0.6823938f},
           {8.874907f, 3.01814f, -3.580531f, -1.578936f, 2.714423f, 4.59859f, 0.114658f}}}},
        {"cylinder", 7,
         [] {
             auto b = std::make_shared<Cylinder>();
             b->radius = math::Vector2(5, 10);
             b->height = 30;
             b->SetPosition(math::Vector3(1, 2, 3));
             return b;
         },
         {{{-6.599271f, 1.049633f, 1.420667f, -0.7982879f, 3.420194f, 4.719871f, 0.001861629f},
           {6.841267f, -3.617827f, 18.85467f, -1.31489f, 2.867504f, 4.379345f, 0.8461867f},
           {-6.267756f, -2.765949f, -22.27574f, -0.9204687f, 3.368404f, 4.578143f, 0.001922666f},
           {6.59187f, -2.233913f, -1.108096f, -1.009644f, 3.215751f, 5.066622f, 0.6828212f},
           {-2.002524f, -2.376174f, -17.41597f, -0.9615314f, 2.858318f, 5.909726f, 0.001648f}}}},
    };
    // Each case builds its own emitter, so the draws of one case never shift those of the next.
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::shared_ptr<Birth> birth = c.make();
        // The ranges are the same for every case and are set after the factory, so the cases
        // differ only in shape and seed.
        birth->duration = math::Vector2(0.5f, 2.0f);
        birth->lifespan = math::Vector2(3, 1);
        birth->size = math::Vector2(5, 2);
        birth->count = 5;
        auto emitter = std::make_shared<Emitter>();
        // The seed is set just before AddChild, because attaching the birth to the emitter is what
        // spawns the particles and makes every draw.
        math::srand(c.seed);
        emitter->AddChild(birth);
        // Spawning fills the live list and the list the emitter resets to. Both must hold the same
        // five rows.
        ASSERT_EQ(emitter->particles.size(), 5u);
        ASSERT_EQ(emitter->initial_particles.size(), 5u);
        for (int i = 0; i < 5; ++i) {
            ExpectRow(emitter->particles[i], c.expected[i], i);
            ExpectRow(emitter->initial_particles[i], c.expected[i], i);
            // A particle is born with its previous position at zero, even when its position is
            // not.
            EXPECT_EQ(emitter->particles[i].previous, math::Vector3(0, 0, 0));
        }
    }
}

// The emitter and birth are built before the seed, and the explosion is attached after the birth,
// so the spawn's draws come first and the explosion's come later.
TEST(ParticleGolden, AnExplosionDrawsSpinsUntilItHasPushedOnce) {
    World world;
    auto emitter = std::make_shared<Emitter>();
    auto birth = std::make_shared<Sphere>();
    birth->radius = math::Vector2(10, 10);
    birth->lifespan = math::Vector2(5, 0);
    birth->size = math::Vector2(1, 0);
    birth->count = 5;
    auto explosion = std::make_shared<Explosion>();
    explosion->SetPosition(math::Vector3(1, 0, 0));
    // The expected spins and pushes depend on every draw since this seed, including the birth's.
    math::srand(2024);
    emitter->AddChild(birth);
    emitter->AddChild(explosion);

    // spin, velocity x, y, z, position x, y, z after two updates of 0.1 s
    const std::array<std::array<float, 7>, 5> expected = {{
        {-999.9542f, -361.4141f, -199.1997f, -910.8281f, -38.8706f, -21.97538f, -100.481f},
        {-634.0748f, -63.60653f, 106.4104f, -621.8375f, -6.368877f, 12.32774f, -72.04047f},
        {997.2954f, 530.3729f, 25.37538f, -844.1913f, 59.05347f, 2.777535f, -92.40336f},
        {-827.2343f, -20.05237f, 384.2274f, -732.3139f, -1.247012f, 43.05545f, -82.06106f},
        {695.7181f, 266.0511f, 582.3736f, 272.1792f, 31.26663f, 66.25227f, 30.96378f},
    }};
    // First update: the explosion's clock is still 0, so this update pushes nothing.
    emitter->Animate(0.1f);
    for (const Particle& p : emitter->particles)
        EXPECT_EQ(p.velocity, math::Vector3(0, 0, 0)) << "the clock was 0: no push yet";
    // Second update: the explosion pushes, and the expected spin, velocity and position are read
    // after it.
    emitter->Animate(0.1f);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const Particle& p = emitter->particles[i];
        const float got[7] = {p.spin, p.velocity.x, p.velocity.y, p.velocity.z,
                              p.position.x, p.position.y, p.position.z};
        for (int k = 0; k < 7; ++k)
            EXPECT_NEAR(got[k], expected[i][k], 2e-4f * std::max(1.0f, std::fabs(expected[i][k])));
    }
    // Fired: later updates neither push nor draw.
    emitter->Animate(0.1f);
    // After the push, a third update leaves the velocity within 0.05 of what the push gave.
    EXPECT_NEAR(emitter->particles[0].velocity.x, expected[0][1], 0.05f);
    // The next draw from the generator must be the one that follows the spawn and the single
    // firing, so the third update drew nothing.
    EXPECT_EQ(math::rand(), 13728);
}

}  // namespace
