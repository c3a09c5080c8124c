// The emitter, its births, forces, obstacles, displays and colour curves, run headless: the
// scene double copies every surface at its Draw, so each test reads exactly what the renderer
// would have been handed.
//
// Sections: births (ranges, spawning rules, the negative count); the update (life, wind,
// force windows, gravity and motor, explosions); obstacles (bounces); drawing (sprite quads,
// curves, light spots, no camera, trails, split batches); the emitter's life (disposal, reset,
// debug outlines, picking, ids).
//
// Sections:
//   births
//   the update
//   obstacles
//   drawing
//   the emitter's life
#include <algorithm>
#include "ParticleTesting.h"
#include "render/IHelper.h"

namespace {

using namespace particles_test;
using Flags = client::Entity::Flags;

// A quarter second is exact in binary, so ages, positions and angles built from it by adding stay
// exact. This is what lets EXPECT_FLOAT_EQ hold step after step.
const float kDt = 0.25f;

// --- births --------------------------------------------------------------------------------------

TEST(ParticleBirths, RangesOfAgesLifespansAndSizes) {
    World world;
    // The cases show the form of each range. duration is a (min, max) window of start delays, so
    // age runs from -max to -min. lifespan and size are a centre and a full spread: (5, 2) gives 4
    // to 6.
    struct Case {
        const char* name;
        math::Vector2 duration, lifespan, size;
        float age_min, age_max, life_min, life_max, size_min, size_max;
    } cases[] = {
        {"duration (0, 2), lifespan (3, 0), size (5, 2)", {0, 2}, {3, 0}, {5, 2}, -2, 0, 3, 3, 4, 6},
        {"duration (1, 1), lifespan (2, 2), size (1, 0)", {1, 1}, {2, 2}, {1, 0}, -1, -1, 1, 3, 1, 1},
        {"defaults", {0, 0}, {0, 0}, {0, 0}, 0, 0, 0, 0, 0, 0},
    };
    // One seed serves all three cases. The bounds must hold whatever values are drawn.
    math::srand(5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto emitter = std::make_shared<Emitter>();
        auto birth = std::make_shared<Box>();
        birth->duration = c.duration;
        birth->lifespan = c.lifespan;
        birth->size = c.size;
        birth->count = 10;
        emitter->AddChild(birth);
        ASSERT_EQ(emitter->particles.size(), 10u);
        for (const Particle& p : emitter->particles) {
            EXPECT_GE(p.age, c.age_min);
            EXPECT_LE(p.age, c.age_max);
            EXPECT_GE(p.lifespan, c.life_min);
            EXPECT_LE(p.lifespan, c.life_max);
            EXPECT_GE(p.size, c.size_min);
            EXPECT_LE(p.size, c.size_max);
            EXPECT_GE(p.random, 0.0f);
            EXPECT_LE(p.random, 1.0f);
            // Births never move or spin a particle. Only the update's forces and the explosion do
            // that.
            EXPECT_EQ(p.velocity, math::Vector3(0, 0, 0));
            EXPECT_EQ(p.spin, 0.0f);
        }
    }
}

// A lifespan of 0 leaves no age at which a particle is alive, since a particle is alive only once
// its age is above 0 and until it reaches its lifespan.
TEST(ParticleBirths, TheDefaultLifespanMakesParticlesThatAreNeverAlive) {
    World world;
    auto emitter = std::make_shared<Emitter>();
    // Without this the emitter would dispose itself once every particle is finished, and the later
    // updates would run on a disposed emitter.
    emitter->dispose_when_finished = false;
    auto birth = std::make_shared<Sphere>();
    birth->count = 4;
    birth->duration = math::Vector2(0, 1);
    emitter->AddChild(birth);
    // Eight quarter-second updates carry the delays of up to 1 s well past 0, yet no particle ever
    // becomes alive.
    for (int frame = 0; frame < 8; ++frame) {
        emitter->Animate(kDt);
        EXPECT_EQ(emitter->CountAlive(), 0u) << frame;
    }
}

// Attaching spawns count particles. A setter on an attached birth spawns again with the count it
// then has: 3 + 3 = 6, or 3 + 2 = 5 after SetCount(2). Writing a field directly spawns nothing,
// and neither does a setter on a detached birth.
TEST(ParticleBirths, EachParentAssignmentSpawnsOnce) {
    World world;
    struct Case {
        const char* name;
        std::function<void(Emitter&, Box&)> act;
        std::size_t particles;
    } cases[] = {
        {"attached", [](Emitter&, Box&) {}, 3},
        {"count set again", [](Emitter&, Box& b) { b.SetCount(3); }, 6},
        {"count set to 2", [](Emitter&, Box& b) { b.SetCount(2); }, 5},
        {"size set", [](Emitter&, Box& b) { b.SetSize(math::Vector2(1, 0)); }, 6},
        {"lifespan set", [](Emitter&, Box& b) { b.SetLifespan(math::Vector2(1, 0)); }, 6},
        {"duration set", [](Emitter&, Box& b) { b.SetDuration(math::Vector2(0, 1)); }, 6},
        {"shape field set", [](Emitter&, Box& b) { b.extents = math::Vector3(1, 1, 1); }, 3},
        {"detached and attached again",
         [](Emitter& e, Box& b) {
             // Detaching keeps the particles already spawned, so attaching again adds three to
             // them.
             b.Detach();
             e.AddChild(b.SharedFromThis());
         },
         6},
        {"detached, then count set", [](Emitter&, Box& b) {
             b.Detach();
             b.SetCount(5);
         },
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto emitter = std::make_shared<Emitter>();
        auto birth = std::make_shared<Box>();
        birth->count = 3;
        emitter->AddChild(birth);
        c.act(*emitter, *birth);
        EXPECT_EQ(emitter->particles.size(), c.particles);
        // The list the emitter resets to grows in step with the live list.
        EXPECT_EQ(emitter->initial_particles.size(), c.particles);
    }
}

// A spawn's room grows by a share of what the emitter holds: a thousand small spawns move the
// particles some ten times per list. Room made for each spawn alone moves them a thousand times,
// each time every particle before it.
TEST(ParticleBirths, AThousandSmallSpawnsMoveTheParticlesAFewTimes) {
    World world;
    auto emitter = std::make_shared<Emitter>();
    auto birth = std::make_shared<Box>();
    birth->count = 10;
    emitter->AddChild(birth);
    int moves = 0;
    for (int i = 0; i < 1000; ++i) {
        // The capacities are taken before each spawn. A change afterwards means that list was
        // reallocated and its particles moved.
        const std::size_t room = emitter->particles.capacity(), initial = emitter->initial_particles.capacity();
        // Counts alternate between 10 and 11, so the 500 odd spawns each add one more particle.
        birth->SetCount(10 + i % 2);
        // Each of the two lists counts separately, so a spawn can add up to two moves.
        moves += (emitter->particles.capacity() != room) + (emitter->initial_particles.capacity() != initial);
    }
    // 10 from the first attach, 1000 spawns of 10, and one more on each of the 500 odd ones.
    EXPECT_EQ(emitter->particles.size(), 10u + 1000 * 10 + 500);
    EXPECT_EQ(emitter->initial_particles.size(), emitter->particles.size());
    // Twofold growth takes 11 moves a list from 10 to 10510 particles; growth by half, 18.
    EXPECT_LE(moves, 2 * 18);
}

TEST(ParticleBirths, OnlyAnEmitterParentSpawnsAndANegativeCountSpawnsNothing) {
    World world;
    auto plain = std::make_shared<client::Entity>();
    auto birth = std::make_shared<Box>();
    birth->count = 5;
    // A plain entity accepts the birth as a child, but nothing spawns there.
    plain->AddChild(birth);
    EXPECT_EQ(birth->GetParent(), plain.get());

    // The birth moves from the plain entity to an emitter: that assignment spawns.
    auto emitter = std::make_shared<Emitter>();
    emitter->AddChild(birth);
    EXPECT_EQ(emitter->particles.size(), 5u);

    // A negative count would reserve about 2^64 records; it makes nothing and keeps the birth.
    auto negative = std::make_shared<Sphere>();
    // A count of -1 is set directly, so the only spawn attempt is the attach that follows.
    negative->count = -1;
    EXPECT_NO_THROW(emitter->AddChild(negative));
    EXPECT_EQ(negative->GetParent(), emitter.get());
    // A negative count through the setter on an attached birth spawns nothing either.
    EXPECT_NO_THROW(negative->SetCount(-100));
    // Still only the five particles of the first birth.
    EXPECT_EQ(emitter->particles.size(), 5u);
}

// --- the update ----------------------------------------------------------------------------------

TEST(ParticleUpdate, AWaitingParticleIsBornAfterItsDelayAndDiesAtItsLifespan) {
    World world;
    // The particle waits 0.5 s, then lives 2 s. Each quarter-second step moves it 4 * 0.25 = 1 in
    // x and turns it 10 * 0.25 = 2.5.
    Particle p = At(math::Vector3(0, 0, 0), -0.5f, 2.0f);
    p.velocity = math::Vector3(4, 0, 0);
    p.spin = 10;
    auto emitter = EmitterWith({p});
    struct Step {
        float age, x, angle;
        bool alive;
    } steps[] = {
        {-0.25f, 0, 0, false}, {0.0f, 0, 0, false},   // at exactly 0 not yet alive
        {0.25f, 1, 2.5f, true}, {0.5f, 2, 5, true},   {0.75f, 3, 7.5f, true},
        {1.0f, 4, 10, true},    {1.25f, 5, 12.5f, true}, {1.5f, 6, 15, true},
        {1.75f, 7, 17.5f, true}, {2.0f, 7, 17.5f, false},  // at its lifespan it is gone
        {2.25f, 7, 17.5f, false},
    };
    // The age advances first, and only a particle then alive moves. The step that ages it from 0
    // to 0.25 moves it to x 1, and the step that reaches age 2.0 leaves it at x 7.
    for (const Step& s : steps) {
        emitter->Animate(kDt);
        const Particle& q = emitter->particles[0];
        SCOPED_TRACE(s.age);
        EXPECT_FLOAT_EQ(q.age, s.age);
        EXPECT_FLOAT_EQ(q.position.x, s.x);
        EXPECT_FLOAT_EQ(q.angle, s.angle);
        EXPECT_EQ(q.IsAlive(), s.alive);
    }
    // dispose_when_finished is left at its default here, and the finished particle disposes the
    // emitter.
    EXPECT_TRUE(emitter->HasFlag(Flags::Disposed)) << "all finished: it disposed itself";
}

// A lifespan of 0 must give a finite fraction above 1, so the particle reads as past its life
// rather than as NaN or infinity.
TEST(ParticleUpdate, LifeFractionNeverDividesByZero) {
    Particle p;
    p.lifespan = 0;
    p.age = 1;
    EXPECT_TRUE(std::isfinite(p.LifeFraction()));
    EXPECT_GT(p.LifeFraction(), 1.0f);
    p.lifespan = 4;
    p.age = 1;
    EXPECT_FLOAT_EQ(p.LifeFraction(), 0.25f);
}

TEST(ParticleUpdate, WindActsFromTheSecondUpdateAndVelocityChangesBeforeTheMove) {
    World world;
    auto emitter = EmitterWith({At(math::Vector3(0, 0, 0))});
    auto wind = std::make_shared<Wind>();
    wind->force = math::Vector3(1, 0, 0);
    emitter->AddChild(wind);
    emitter->Animate(kDt);  // the wind's clock is still 0 during the emitter's update
    EXPECT_EQ(emitter->particles[0].velocity, math::Vector3(0, 0, 0));
    EXPECT_FLOAT_EQ(wind->clock, kDt);
    // Velocity is updated before the move. Frame 1 gives v 0.25 and x 0.0625; frame 2 gives v 0.5
    // and x 0.0625 + 0.125 = 0.1875.
    float x = 0;
    for (int frame = 1; frame <= 3; ++frame) {
        emitter->Animate(kDt);
        const Particle& p = emitter->particles[0];
        const float v = kDt * frame;
        x += v * kDt;
        EXPECT_FLOAT_EQ(p.velocity.x, v);
        EXPECT_FLOAT_EQ(p.position.x, x);
    }
}

// The cases pin each window's edges. (0, 1) is active only strictly between 0 and 1. (1, 3) is
// active from 0 up to but not at 1. (0, 0) is never active. An end below the start is always
// active.
TEST(ParticleForces, WindowsOfTheForceClock) {
    struct Case {
        math::Vector2 duration;
        float clock;
        bool active;
    } cases[] = {
        {{0, 1}, 0.0f, false}, {{0, 1}, 0.5f, true},  {{0, 1}, 1.0f, false}, {{0, 1}, 1.5f, false},
        {{1, 3}, -1.0f, false}, {{1, 3}, 0.0f, true}, {{1, 3}, 0.99f, true},  {{1, 3}, 1.0f, false},
        {{1, 3}, 2.0f, false},  {{0, 0}, 0.5f, false}, {{0, -1}, 0.5f, true},  // to < from: unlimited
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "(" << c.duration.x << ", " << c.duration.y << ") at " << c.clock);
        Wind wind;
        wind.SetDuration(c.duration);
        // The duration is read back exactly as it was set, including the reversed one.
        EXPECT_EQ(wind.GetDuration().x, c.duration.x);
        EXPECT_EQ(wind.GetDuration().y, c.duration.y);
        wind.clock = c.clock;
        EXPECT_EQ(wind.IsActive(), c.active);
        wind.force = math::Vector3(2, 0, 0);
        Particle p;
        // An active force returns force times dt: (2, 0, 0) * 0.5 = (1, 0, 0). An inactive one
        // returns zero.
        EXPECT_EQ(wind.Apply(0.5f, p), c.active ? math::Vector3(1, 0, 0) : math::Vector3(0, 0, 0));
    }
}

// Gravity pulls toward its entity with 100 * dt whatever the distance. A motor pushes sideways
// about +z: at (1, 0, 0) toward -y, and at (0, 500, 0) toward +x. Within a radius it falls off: at
// 5 of 10, 100 * dt * sqrt(1 - 5/10). At the radius or beyond it gives nothing.
TEST(ParticleForces, GravityAndMotorByDistance) {
    struct Case {
        const char* name;
        bool motor;
        float radius;
        math::Vector3 particle;
        math::Vector3 expected;
    } cases[] = {
        {"gravity pulls toward its entity", false, 0, {0, 3, 0}, {0, -100 * kDt, 0}},
        {"gravity from any distance", false, 0, {1000, 0, 0}, {-100 * kDt, 0, 0}},
        {"motor without radius: a swirl about +z", true, -1, {1, 0, 0}, {0, -100 * kDt, 0}},
        {"motor without radius, far off", true, -1, {0, 500, 0}, {100 * kDt, 0, 0}},
        {"motor radius 10 at 5: falls off as the square root", true, 10, {5, 0, 0},
         {0, -100 * kDt * std::sqrt(0.5f), 0}},
        {"motor radius 10 at exactly 10: nothing", true, 10, {10, 0, 0}, {0, 0, 0}},
        {"motor radius 10 at 12: nothing", true, 10, {0, 12, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Particle p = At(c.particle);
        math::Vector3 got;
        if (c.motor) {
            Motor motor;
            motor.radius = c.radius;
            // A clock of 1 puts the force inside its default window.
            motor.clock = 1;
            got = motor.Apply(kDt, p);
        } else {
            Gravity gravity;
            gravity.clock = 1;
            got = gravity.Apply(kDt, p);
        }
        EXPECT_NEAR(got.x, c.expected.x, 1e-4f);
        EXPECT_NEAR(got.y, c.expected.y, 1e-4f);
        EXPECT_NEAR(got.z, c.expected.z, 1e-4f);
    }
    // Outside the window a motor gives nothing within its radius too.
    Motor idle;
    Particle p = At(math::Vector3(1, 0, 0));
    EXPECT_EQ(idle.Apply(kDt, p), math::Vector3(0, 0, 0));
}

TEST(ParticleForces, AnUnfiredExplosionSpinsEvenWaitingParticles) {
    World world;
    // Both particles wait 10 s, so no update here brings either of them to life.
    auto emitter = EmitterWith({At(math::Vector3(5, 0, 0), -10.0f), At(math::Vector3(0, 5, 0), -10.0f)});
    auto explosion = std::make_shared<Explosion>();
    emitter->AddChild(explosion);
    // The explosion draws a spin for each particle in the update it fires, waiting or not.
    math::srand(1);
    emitter->Animate(kDt);
    for (const Particle& p : emitter->particles) {
        EXPECT_NE(p.spin, 0.0f);
        // Spins are drawn within plus or minus 1000.
        EXPECT_LE(std::fabs(p.spin), 1000.0f);
        EXPECT_EQ(p.velocity, math::Vector3(0, 0, 0)) << "waiting particles do not move";
    }
    // fired is set in the update that fires. fired_before is only set in the update after it.
    EXPECT_TRUE(explosion->fired);
    EXPECT_FALSE(explosion->fired_before);
    emitter->Animate(kDt);
    EXPECT_TRUE(explosion->fired_before);
    const float spin = emitter->particles[0].spin;
    emitter->Animate(kDt);
    // Once fired, later updates leave the spin as it was.
    EXPECT_EQ(emitter->particles[0].spin, spin) << "fired: no more draws";

    // Reset clears both flags and the clock, so the explosion can fire again.
    explosion->Reset();
    EXPECT_FALSE(explosion->fired);
    EXPECT_FALSE(explosion->fired_before);
    EXPECT_EQ(explosion->clock, 0.0f);
    // SetTime stores the negated time as start, and GetTime reads it back as positive.
    explosion->SetTime(2);
    EXPECT_EQ(explosion->start, -2.0f);
    EXPECT_EQ(explosion->GetTime(), 2.0f);
}

// --- obstacles -----------------------------------------------------------------------------------

TEST(ParticleObstacles, APlaneBouncesWhatCrossesIt) {
    // The default plane is at z 0, and its free side is toward +z. A particle that ends below it
    // has its position mirrored up through the plane, its normal velocity reversed, and its whole
    // velocity and spin halved: velocity (3, 0, -2) becomes (1.5, 0, 1).
    struct Case {
        const char* name;
        math::Vector3 previous, position, velocity;
        math::Vector3 expected_position, expected_velocity;
        float expected_spin;
    } cases[] = {
        {"crossing from z 1 to -0.5", {0, 0, 1}, {0, 0, -0.5f}, {0, 0, -6},
         {0, 0, 0.5f}, {0, 0, 3}, 5},
        {"slanted crossing", {0, 0, 1}, {3, 0, -1}, {3, 0, -2},
         {3, 0, 1}, {1.5f, 0, 1}, 5},
        {"below on both ends: projected back onto the plane first", {0, 0, -1}, {0, 0, -2}, {0, 0, -4},
         {0, 0, 2}, {0, 0, 2}, 5},
        {"on the free side: untouched", {0, 0, 2}, {0, 0, 1}, {0, 0, -4}, {0, 0, 1}, {0, 0, -4}, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Plane plane;
        Particle p;
        p.previous = c.previous;
        p.position = c.position;
        p.velocity = c.velocity;
        p.spin = 10;
        plane.Collide(p);
        EXPECT_NEAR(p.position.x, c.expected_position.x, 1e-5f);
        EXPECT_NEAR(p.position.y, c.expected_position.y, 1e-5f);
        EXPECT_NEAR(p.position.z, c.expected_position.z, 1e-5f);
        // Halving and negating small values is exact in float, so the velocity can be compared
        // exactly.
        EXPECT_EQ(p.velocity, c.expected_velocity);
        EXPECT_EQ(p.spin, c.expected_spin);
    }
}

// Ages do not matter to obstacles. A waiting and a finished particle, both below the plane, each
// have velocity (0, 0, -2) turned to (0, 0, 1).
TEST(ParticleObstacles, ObstaclesTestEveryParticleWhateverItsAge) {
    World world;
    Particle waiting = At(math::Vector3(0, 0, -1), -5.0f);
    waiting.velocity = math::Vector3(0, 0, -2);
    Particle finished = At(math::Vector3(0, 0, -1), 20.0f);
    finished.velocity = math::Vector3(0, 0, -2);
    auto emitter = EmitterWith({waiting, finished});
    // The finished particle alone must not let the emitter dispose itself before the check.
    emitter->dispose_when_finished = false;
    emitter->AddChild(std::make_shared<Plane>());
    emitter->Animate(kDt);
    for (const Particle& p : emitter->particles)
        EXPECT_EQ(p.velocity, math::Vector3(0, 0, 1));
}

// A zero normal puts every particle on the blocked side: each step halves its speed and spin
// where it stands, so the particles soon stand still (what the authors' guide tells).
TEST(ParticleObstacles, AZeroNormalHoldsEveryParticleBack) {
    Plane plane;
    plane.normal = math::Vector3(0, 0, 0);
    Particle p;
    p.previous = math::Vector3(0, 0, 2);
    p.position = math::Vector3(0, 0, 1);
    p.velocity = math::Vector3(0, 0, -4);
    p.spin = 10;
    plane.Collide(p);
    // With a zero normal there is no direction to mirror along, so the particle keeps its position
    // and only slows.
    EXPECT_EQ(p.position, math::Vector3(0, 0, 1));
    EXPECT_EQ(p.velocity, math::Vector3(0, 0, -2));
    EXPECT_EQ(p.spin, 5.0f);
}

// --- drawing -------------------------------------------------------------------------------------

struct Scene : ::testing::Test {
    // Fixture for the drawing tests. Make builds an emitter around the given particles with the
    // shared sprite and material. Draw renders it into the copying scene and returns what was
    // handed over.
    World world;
    std::shared_ptr<PlainMaterial> material = std::make_shared<PlainMaterial>();
    std::shared_ptr<Emitter> emitter;
    std::shared_ptr<Sprite> sprite = std::make_shared<Sprite>();

    void Make(const std::vector<Particle>& particles) {
        emitter = EmitterWith(particles);
        // Kept so that later Animate calls in a test do not dispose the emitter under it.
        emitter->dispose_when_finished = false;
        sprite->material = material;
        emitter->AddChild(sprite);
    }
    // Looks at the origin from above and behind, so that a plane with normal (0, 0, -1) has
    // tangents (the camera's own view down -z would be parallel to it).
    void Tilt() { world.camera->LookAt(math::Vector3(0, -100, 100), math::Vector3(0, 0, 0), math::Vector3(0, 0, 1)); }
    std::vector<Drawn>& Draw() {
        // Clears first, so each Draw returns only this render's surfaces.
        world.scene->drawn.clear();
        emitter->RenderTree(world.scene.get());
        return world.scene->drawn;
    }
};

TEST_F(Scene, SpriteQuadsFaceTheCameraAndTurnWithTheAngle) {
    Particle turned = At(math::Vector3(10, 20, 30));
    turned.size = 2;
    turned.angle = 90;
    Particle straight = At(math::Vector3(0, 0, 0));
    straight.size = 2;
    // The middle particle is still waiting (age -1), so only the other two are drawn, with four
    // vertices each.
    Make({straight, At(math::Vector3(0, 0, 0), -1.0f), turned});
    std::vector<Drawn>& drawn = Draw();
    ASSERT_EQ(drawn.size(), 1u) << "one surface; no light spots without obstacles";
    const Drawn& d = drawn[0];
    // A square's half width equals the particle's size: size 2 gives corners at plus or minus 2.
    ASSERT_EQ(d.vertices.size(), 8u) << "two alive particles";
    // Each square's second triangle is 2, 1, 3 and not 1, 2, 3: its two triangles wound alike,
    // so a material that culls shows the whole square (ParticlePixels reads it back).
    EXPECT_EQ(d.indices, (std::vector<std::uint16_t>{0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7}));
    EXPECT_EQ(d.material, material.get());
    // Particle surfaces are marked NoSort.
    EXPECT_EQ(d.flags, int(Flags::NoSort));
    // The camera looks down -z with +y up: U = +x, V = -y.
    struct Corner {
        math::Vector3 at;
        float s, t;
    } expected[8] = {
        {{-2, 2, 0}, 0, 0}, {{2, 2, 0}, 1, 0}, {{-2, -2, 0}, 0, 1}, {{2, -2, 0}, 1, 1},
        // A quarter turn: Vq = -U * size and Uq = V * size, so each corner moves a quarter round.
        {{12, 22, 30}, 0, 0}, {{12, 18, 30}, 1, 0}, {{8, 22, 30}, 0, 1}, {{8, 18, 30}, 1, 1},
    };
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        const math::Vector3 at = Position(d.vertices[i]);
        EXPECT_NEAR(at.x, expected[i].at.x, 1e-5f);
        EXPECT_NEAR(at.y, expected[i].at.y, 1e-5f);
        EXPECT_NEAR(at.z, expected[i].at.z, 1e-5f);
        EXPECT_EQ(d.vertices[i].uv0.x, expected[i].s);
        EXPECT_EQ(d.vertices[i].uv0.y, expected[i].t);
        EXPECT_EQ(d.vertices[i].colour, 0xFFFFFFFFu) << "no curve: the emitter's colour";
    }
}

TEST_F(Scene, TheCurveTintsByLifeFraction) {
    struct Case {
        const char* name;
        std::vector<std::pair<float, std::uint32_t>> keys;
        float fraction;
        std::uint32_t expected;
    } cases[] = {
        {"red to blue, half way", {{0, 0xFFFF0000}, {1, 0xFF0000FF}}, 0.5f, 0xFF7F007F},
        {"red to blue, a quarter", {{0, 0xFFFF0000}, {1, 0xFF0000FF}}, 0.25f, 0xFFBF003F},
        {"red to blue, past the end", {{0, 0xFFFF0000}, {1, 0xFF0000FF}}, 1.2f, 0xFF0000FF},
        {"keys given in reverse", {{1, 0xFF0000FF}, {0, 0xFFFF0000}}, 0.5f, 0xFF7F007F},
        {"one key at 0.5, before it", {{0.5f, 0x8000FF00}}, 0.1f, 0x8000FF00},
        {"one key at 0.5, after it", {{0.5f, 0x8000FF00}}, 0.9f, 0x8000FF00},
        {"no keys", {}, 0.5f, 0xFFFFFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An age of fraction * 2 over a lifespan of 2 gives the wanted fraction: 0.25 means age
        // 0.5.
        Make({At(math::Vector3(0, 0, 0), c.fraction * 2, 2.0f)});
        auto curve = std::make_shared<ColorCurve>();
        for (auto& key : c.keys) {
            auto value = std::make_shared<ColorCurveValue>();
            value->time = key.first;
            value->colour = math::Color(key.second);
            curve->AddChild(value);
        }
        emitter->AddChild(curve);
        // Each channel is taken down to a whole number. Half way, 255 * 0.5 = 127.5 gives 0x7F. A
        // quarter in, 255 * 0.75 = 191.25 gives 0xBF and 255 * 0.25 = 63.75 gives 0x3F.
        EXPECT_EQ(curve->Sample(c.fraction).internal, c.expected);
        // A fraction of 1.2 is checked through Sample alone, since the particle is not drawn.
        if (c.fraction >= 1)
            continue;  // a particle past its life is not drawn
        std::vector<Drawn>& drawn = Draw();
        ASSERT_EQ(drawn.size(), 1u);
        for (const vertex_t& v : drawn[0].vertices)
            EXPECT_EQ(v.colour, c.expected);
    }
}

TEST_F(Scene, TheEmitterColourMultipliesTheCurve) {
    // A tiny age with a lifespan of 1 samples the curve at its only key.
    Make({At(math::Vector3(0, 0, 0), 0.0001f, 1.0f)});
    emitter->SetColor(math::Color(0x80FF8040));
    auto curve = std::make_shared<ColorCurve>();
    curve->AddKey(0, math::Color(0xFF808080));
    emitter->AddChild(curve);
    std::vector<Drawn>& drawn = Draw();
    ASSERT_EQ(drawn.size(), 1u);
    // The vertex colour is the emitter's colour times the curve's sample, as math::Color
    // multiplies them.
    EXPECT_EQ(drawn[0].vertices[0].colour, (math::Color(0x80FF8040) * math::Color(0xFF808080)).internal);
}

TEST(ParticleCurves, AValueIsReadWhenAttachedAndNotKept) {
    auto curve = std::make_shared<ColorCurve>();
    auto value = std::make_shared<ColorCurveValue>();
    value->time = 0.5f;
    value->colour = math::Color(0xFF00FF00);
    // Adding a ColorCurveValue copies its time and colour into keys and does not keep it as a
    // child.
    curve->AddChild(value);
    EXPECT_TRUE(curve->GetChildren().empty());
    EXPECT_EQ(value->GetParent(), nullptr);
    value->colour = math::Color(0xFFFF0000);  // too late: the curve has its copy
    ASSERT_EQ(curve->keys.size(), 1u);
    EXPECT_EQ(curve->keys[0].second.internal, 0xFF00FF00u);
    // Same time: ordered by the packed colour.
    curve->AddKey(0.5f, math::Color(0x00000001));
    curve->AddKey(0.1f, math::Color(0xFFFFFFFF));
    EXPECT_EQ(curve->keys[0].first, 0.1f);
    EXPECT_EQ(curve->keys[1].second.internal, 0x00000001u);
    // Anything else is an ordinary child.
    auto other = std::make_shared<client::Entity>();
    curve->AddChild(other);
    EXPECT_EQ(curve->GetChildren().size(), 1u);
    EXPECT_EQ(curve->keys.size(), 3u);
    // A curve and its values take ids beginning "Object", unlike the emitter's parts checked at
    // the end of this file.
    EXPECT_EQ(curve->GetId().rfind("Object", 0), 0u);
    EXPECT_EQ(value->GetId().rfind("Object", 0), 0u);
}

TEST_F(Scene, NothingIsDrawnWithoutAliveParticlesOrWithoutADisplay) {
    // One particle is waiting and one is finished. The plane adds no light spot, since spots
    // follow drawn particles.
    Make({At(math::Vector3(0, 0, 0), -1.0f), At(math::Vector3(0, 0, 0), 20.0f)});
    emitter->AddChild(std::make_shared<Plane>());
    EXPECT_TRUE(Draw().empty());
    // An emitter without a display draws nothing, even with a particle alive.
    auto bare = EmitterWith({At(math::Vector3(0, 0, 0))});
    bare->RenderTree(world.scene.get());
    EXPECT_TRUE(world.scene->drawn.empty());
}

TEST_F(Scene, LightSpotsUnderPlanes) {
    struct Case {
        const char* name;
        float z;  // the particle's height above the plane at z = 0 (normal (0, 0, -1))
        bool render_light;
        int surfaces;
        float half_size;
        std::uint8_t alpha;
    } cases[] = {
        {"on the plane", 0, true, 2, 0.25f * 2 * 7, 38},
        {"50 units above", 50, true, 2, 0.75f * 2 * 7, 19},
        {"100 units above", 100, true, 2, 1.25f * 2 * 7, 0},
        {"200 units above", 200, true, 2, 1.25f * 2 * 7, 0},
        {"render_light cleared", 50, false, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Particle p = At(math::Vector3(3, 4, c.z));
        p.size = 2;
        Make({p});
        // The spot is drawn with the emitter's world matrix, so its vertices stay local at z 0.
        emitter->SetPosition(math::Vector3(0, 0, 7));
        Tilt();
        auto plane = std::make_shared<Plane>();
        plane->render_light = c.render_light;
        emitter->AddChild(plane);
        emitter->Animate(0);  // the plane's update faces its tangents to the camera
        std::vector<Drawn>& drawn = Draw();
        // The sprite's quads come first, then the spot. With render_light cleared only the quads
        // remain.
        ASSERT_EQ(int(drawn.size()), c.surfaces);
        if (c.surfaces < 2)
            continue;
        const Drawn& spot = drawn[1];
        EXPECT_EQ(spot.flags, int(Flags::NoSort));
        EXPECT_EQ(spot.material, material.get());
        EXPECT_EQ(spot.world.GetTranslation(), math::Vector3(0, 0, 7)) << "the emitter's matrix";
        EXPECT_EQ(spot.indices, (std::vector<std::uint16_t>{0, 1, 2, 2, 1, 3})) << "wound alike, as a sprite's square";
        ASSERT_EQ(spot.vertices.size(), 4u);
        // Centred on the particle projected onto the plane.
        math::Vector3 centre;
        for (const vertex_t& v : spot.vertices)
            centre += Position(v) * 0.25f;
        EXPECT_NEAR(centre.x, 3, 1e-4f);
        EXPECT_NEAR(centre.y, 4, 1e-4f);
        EXPECT_NEAR(centre.z, 0, 1e-4f);
        const math::Vector3 side = Position(spot.vertices[1]) - Position(spot.vertices[0]);
        // A side is twice the half size. At 50 units above that is 2 * 0.75 * 2 * 7 = 21.
        EXPECT_NEAR(math::Vector3::Length(side), 2 * c.half_size, 1e-3f);
        EXPECT_EQ(spot.vertices[0].colour >> 24, c.alpha);
        // Only the alpha carries the height. RGB stays white.
        EXPECT_EQ(spot.vertices[0].colour & 0xFFFFFF, 0xFFFFFFu);
    }
}

TEST_F(Scene, TrailsAndMateriallessDisplaysLayNoLightSpots) {
    Make({At(math::Vector3(0, 0, 0))});
    // Without a material the sprite still hands over its quads, but the plane lays no spot for
    // them.
    sprite->material = nullptr;
    emitter->AddChild(std::make_shared<Plane>());
    EXPECT_EQ(Draw().size(), 1u) << "the quads only (the real scene drops them: no material)";
    auto trail = std::make_shared<Trail>();
    trail->material = material;
    emitter->AddChild(trail);
    // Attaching a trail replaces the emitter's display but leaves the sprite as a child.
    EXPECT_EQ(emitter->display, trail) << "the last display attached wins";
    EXPECT_EQ(emitter->GetChildren().size(), 3u) << "both displays stay children";
    // The update gives the trail a history to draw, and it draws one surface with no light spot.
    emitter->Animate(kDt);
    std::vector<Drawn>& drawn = Draw();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].material, material.get());
}

TEST_F(Scene, WithoutASceneCameraSpritesDrawNothingAndPlanesKeepTheirTangents) {
    Make({At(math::Vector3(0, 0, 0))});
    Tilt();
    auto plane = std::make_shared<Plane>();
    emitter->AddChild(plane);
    emitter->Animate(0);
    const math::Vector3 t1 = plane->tangent1, t2 = plane->tangent2;
    EXPECT_NEAR(math::Vector3::Length(t1), 1, 1e-5f);
    for (bool scene_left : {false, true}) {
        SCOPED_TRACE(scene_left ? "no scene" : "a scene without camera");
        // First pass: a scene whose camera is gone. Second pass: also no scene at all in the
        // framework.
        world.scene->camera = nullptr;
        // kept is held here so the emitter can still be rendered into it after the framework lets
        // go of it.
        std::shared_ptr<CopyingScene> kept = world.scene;
        if (scene_left)
            world.framework.scene = nullptr;
        // The update must cope without a camera and leave the plane's tangents as the last camera
        // set them.
        EXPECT_NO_FATAL_FAILURE(emitter->Animate(kDt));
        EXPECT_EQ(plane->tangent1, t1);
        EXPECT_EQ(plane->tangent2, t2);
        kept->drawn.clear();
        emitter->RenderTree(kept.get());
        // No sprite quads; the light spot keeps the tangents of the last camera seen.
        ASSERT_EQ(kept->drawn.size(), 1u);
        EXPECT_EQ(kept->drawn[0].world.GetTranslation(), emitter->GetWorldMatrix().GetTranslation());
        EXPECT_EQ(kept->drawn[0].vertices.size(), 4u);
        // The one surface is the spot, with the alpha of a particle lying on the plane, not a
        // sprite.
        EXPECT_EQ(kept->drawn[0].vertices[0].colour >> 24, 38u) << "a light spot, not a sprite";
        const math::Vector3 side = Position(kept->drawn[0].vertices[1]) - Position(kept->drawn[0].vertices[0]);
        // The spot's first side lies along the kept tangent1: its dot with t1 equals its length.
        EXPECT_NEAR(math::Vector3::Dot(side, t1), math::Vector3::Length(side), 1e-4f);
    }
}

TEST_F(Scene, TrailHistoriesGrowOnePointPerSeventhAndStopAtNine) {
    Particle p = At(math::Vector3(0, 0, 0));
    p.size = 10;  // with length 1 a point ages by dt per update: a seventh after 0.15 s
    p.velocity = math::Vector3(10, 0, 0);
    p.random = 0.625f;
    emitter = EmitterWith({p});
    emitter->dispose_when_finished = false;
    auto trail = std::make_shared<Trail>();
    trail->material = material;
    emitter->AddChild(trail);
    // The first update already holds two points. Each later 0.15 s update adds one, until nine,
    // and then the count stays at nine.
    const int expected[] = {2, 3, 4, 5, 6, 7, 8, 9, 9, 9, 9};
    for (int frame = 0; frame < 11; ++frame) {
        SCOPED_TRACE(frame);
        // A first step of 0.1 s and then steps of 0.15 s.
        emitter->Animate(frame == 0 ? 0.1f : 0.15f);
        ASSERT_EQ(trail->histories.size(), 1u);
        const Trail::History& h = trail->histories[0];
        EXPECT_EQ(h.count, expected[frame]);
        EXPECT_EQ(h.points[0].position, emitter->particles[0].position) << "the front follows";
        std::vector<Drawn>& drawn = Draw();
        ASSERT_EQ(drawn.size(), 1u);
        // Each point gives four vertices, for two crossed ribbons of two vertices each.
        EXPECT_EQ(int(drawn[0].vertices.size()), 4 * h.count);
        // Between each pair of points is one stretch: two ribbons of two triangles, so 12 indices.
        EXPECT_EQ(int(drawn[0].indices.size()), 12 * (h.count - 1));
        EXPECT_EQ(drawn[0].indices[0], 0);
        // The first triangle joins point 0's vertices with point 1's, which start at vertex 4.
        EXPECT_EQ(drawn[0].indices[2], 4);
        // The particle's random value is passed in the second texture coordinate.
        EXPECT_EQ(drawn[0].vertices[0].uv1.y, p.random);
    }
}

TEST_F(Scene, LargeBatchesAreSplitWithinTheRendererLimits) {
    struct Case {
        const char* name;
        bool trail;
        int particles;
        // Limits per surface are 16384 vertices and 32768 indices. 4096 sprites use exactly 16384
        // vertices, while 5000 use 20000. A nine-point trail uses 36 vertices and 96 indices: 300
        // trails use 28800 indices, while 400 use 38400 and must split on indices.
        int surfaces;
    } cases[] = {
        {"4096 sprites: one surface", false, 4096, 1},
        {"5000 sprites: two surfaces", false, 5000, 2},
        {"400 trails of nine points: two surfaces", true, 400, 2},
        {"300 trails of nine points: one surface", true, 300, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Particle> many(std::size_t(c.particles), At(math::Vector3(0, 0, 0)));
        emitter = EmitterWith(many);
        emitter->dispose_when_finished = false;
        std::shared_ptr<Sprite> display = c.trail ? std::make_shared<Trail>() : std::make_shared<Sprite>();
        display->material = material;
        emitter->AddChild(display);
        if (c.trail) {
            // The cast holds because the trail case built a Trail.
            auto* trail = static_cast<Trail*>(display.get());
            // Nine updates per particle fill each history to its nine points.
            for (std::size_t i = 0; i < many.size(); ++i)
                for (int k = 0; k < 9; ++k)
                    trail->UpdateParticle(many[i], i, 1.0f);
        }
        std::vector<Drawn>& drawn = Draw();
        ASSERT_EQ(int(drawn.size()), c.surfaces);
        std::size_t vertices = 0;
        for (const Drawn& d : drawn) {
            EXPECT_LE(d.vertices.size(), 16384u);
            EXPECT_LE(d.indices.size(), 32768u);
            for (std::uint16_t i : d.indices)
                ASSERT_LT(i, d.vertices.size());
            vertices += d.vertices.size();
        }
        // Splitting loses no particle: every vertex appears in some surface.
        EXPECT_EQ(vertices, std::size_t(c.particles) * (c.trail ? 36 : 4));
    }
}

// The looks of a frame share the particles' part of the vertex pool (QuadBatch::kMaxBatchVertices,
// 262 144 sprites of four): when they ask for more, each draws one of its groups and the same
// fraction of the rest of what it asks, whichever is built first, so a look of one particle
// beside one of a million draws its particle. A look that comes when the budget is spent (one
// that did not announce itself, or one past as many looks as the budget has groups) draws none,
// and together they never pass the budget.
TEST(ParticleShares, EveryLookThatAsksDrawsSomeWhileTheBudgetHasRoom) {
    struct Look {
        std::size_t particles;
        std::size_t group;  // vertices a particle: 4 a sprite, 36 a trail
        bool announced;
    };
    // The budget is 262144 sprites. With twenty looks of one beside a million, the million draws
    // 262144 - 20 = 262124, whether it is built first or last.
    const Look big{1000000, 4, true}, one{1, 4, true};
    const std::vector<Look> twenty(20, one);
    // with and counts build case vectors by appending copies.
    const auto with = [](std::vector<Look> looks, const std::vector<Look>& more) {
        looks.insert(looks.end(), more.begin(), more.end());
        return looks;
    };
    const auto counts = [](std::vector<std::size_t> drawn, std::size_t n, std::size_t each) {
        drawn.insert(drawn.end(), n, each);
        return drawn;
    };
    // The budget in sprites of four vertices.
    const std::size_t budget = QuadBatch::kMaxBatchVertices / 4;
    struct Case {
        const char* name;
        std::vector<Look> looks;  // in the order they are built
        std::vector<std::size_t> drawn;
    } cases[] = {
        {"a million beside twenty of one, the million built first", with({big}, twenty),
         counts({262124}, 20, 1)},
        {"a million beside twenty of one, the million built last", with(twenty, {big}), counts(counts({}, 20, 1), 1, 262124)},
        {"the budget just filled", with({{262124, 4, true}}, twenty), counts({262124}, 20, 1)},
        {"one sprite past the budget", with({{262125, 4, true}}, twenty), counts({262124}, 20, 1)},
        {"a trail of one beside a million sprites", {big, {1, 36, true}}, {262135, 1}},
        {"the budget spent before a look that did not announce itself", {{budget, 4, true}, {1, 4, false}},
         {budget, 0}},
        {"more looks of one than the budget has sprites", std::vector<Look>(budget + 1, one),
         counts(counts({}, budget, 1), 1, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        client::RenderLists::ParticleCount frame;
        // Every announced look is added before any is built, as a frame does.
        for (const Look& look : c.looks)
            if (look.announced)
                frame.announced.Add(look.group * look.particles, look.group);
        QuadBatch batch;
        std::vector<std::size_t> drawn;
        for (const Look& look : c.looks) {
            // Each particle asks for its group of vertices and six indices.
            batch.Begin(look.group * look.particles, 6 * look.particles, look.group, frame);
            std::size_t groups = 0;
            for (std::size_t i = 0; i < look.particles; ++i)
                groups += batch.OpenGroup(int(look.group), 6) >= 0;
            drawn.push_back(groups);
            batch.End();
        }
        EXPECT_TRUE(drawn == c.drawn) << "what each look drew: " << ::testing::PrintToString(drawn).substr(0, 200);
        // built is the frame's running total across every look.
        EXPECT_LE(frame.built, QuadBatch::kMaxBatchVertices) << "the looks pass the budget together";
    }
}

// --- the emitter's life --------------------------------------------------------------------------

TEST(ParticleEmitter, DisposalAndReset) {
    World world;
    struct Case {
        const char* name;
        std::vector<Particle> particles;
        bool dispose_when_finished;
        bool disposed_after_first;
    } cases[] = {
        {"empty", {}, true, true},
        {"all finished in this update", {At({}, 1.9f, 2.0f), At({}, 1.8f, 2.0f)}, true, true},
        {"one still waiting", {At({}, 1.9f, 2.0f), At({}, -3.0f, 2.0f)}, true, false},
        {"one still alive", {At({}, 1.9f, 2.0f), At({}, 0.5f, 2.0f)}, true, false},
        {"finished, but kept", {At({}, 1.9f, 2.0f)}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto emitter = EmitterWith(c.particles);
        emitter->dispose_when_finished = c.dispose_when_finished;
        auto wind = std::make_shared<Wind>();
        emitter->AddChild(wind);
        emitter->Animate(kDt);
        EXPECT_EQ(emitter->HasFlag(Flags::Disposed), c.disposed_after_first);
        // Finished particles stay in the list. Only disposal is decided.
        EXPECT_EQ(emitter->particles.size(), c.particles.size()) << "finished particles stay";
        // The reset returns each force's clock to 0 and every particle to its age when it was
        // added.
        emitter->ResetEmitter();
        EXPECT_EQ(wind->clock, 0.0f);
        ASSERT_EQ(emitter->particles.size(), c.particles.size());
        for (std::size_t i = 0; i < c.particles.size(); ++i)
            EXPECT_EQ(emitter->particles[i].age, c.particles[i].age);
    }
}

// At the bound the finished particles give their room: they leave both lists and the trail's
// memory of them, the others keep their order, and a reset replays what the emitter still holds.
// Below the bound nothing is dropped.
TEST(ParticleEmitter, AtTheBoundFinishedParticlesGiveTheirRoom) {
    World world;
    // Particles at x 1 (age 3) and x 4 (age 2, its lifespan) are finished. x 2 is alive and x 3 is
    // waiting.
    const std::vector<Particle> held = {At({1, 0, 0}, 3.0f, 2.0f), At({2, 0, 0}, 0.5f), At({3, 0, 0}, -1.0f),
                                        At({4, 0, 0}, 2.0f, 2.0f)};
    struct Case {
        const char* name;
        std::size_t wanted;
        std::vector<float> kept;  // the x of the particles that stay
    } cases[] = {
        {"below the bound", Emitter::MaxParticles - held.size(), {1, 2, 3, 4}},
        {"one past it", Emitter::MaxParticles - held.size() + 1, {2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto emitter = EmitterWith(held);
        auto trail = std::make_shared<Trail>();
        emitter->AddChild(trail);
        for (std::size_t i = 0; i < held.size(); ++i)
            trail->UpdateParticle(held[i], i, 0.1f);
        // MakeRoom returns the count it was asked for, whether or not it dropped anything.
        EXPECT_EQ(emitter->MakeRoom(c.wanted, "birth"), c.wanted);
        ASSERT_EQ(emitter->particles.size(), c.kept.size());
        ASSERT_EQ(emitter->initial_particles.size(), c.kept.size());
        ASSERT_EQ(trail->histories.size(), c.kept.size());
        for (std::size_t i = 0; i < c.kept.size(); ++i) {
            EXPECT_EQ(emitter->particles[i].position.x, c.kept[i]);
            EXPECT_EQ(emitter->initial_particles[i].position.x, c.kept[i]);
            EXPECT_EQ(trail->histories[i].points[0].position.x, c.kept[i]);
        }
        // The reset puts back what was held of each kept particle, whatever the particles
        // became meanwhile.
        for (Particle& p : emitter->particles)
            p.age = 7.0f;
        emitter->ResetEmitter();
        ASSERT_EQ(emitter->particles.size(), c.kept.size());
        for (std::size_t i = 0; i < c.kept.size(); ++i) {
            const auto was = std::find_if(held.begin(), held.end(),
                                          [&](const Particle& p) { return p.position.x == c.kept[i]; });
            ASSERT_NE(was, held.end());
            EXPECT_EQ(emitter->particles[i].position.x, c.kept[i]);
            EXPECT_EQ(emitter->particles[i].age, was->age) << "the particle at x " << c.kept[i];
        }
    }
}

// Keeps the boxes it is asked to outline.
struct BoxHelper : IHelper {
    // The matrix is copied, or left at the default when none is given.
    struct Outline {
        math::Box3 box;
        math::Color colour;
        math::Matrix matrix;
    };
    std::vector<Outline> boxes;
    void Line(const math::Vector3&, const math::Vector3&, math::Color, const math::Matrix*) override {}
    void Box(const math::Box3& box, math::Color colour, const math::Matrix* matrix) override {
        boxes.push_back({box, colour, matrix ? *matrix : math::Matrix()});
    }
    void Render(IRenderer*) override {}
    void Clear() override {}
};

TEST(ParticleEmitter, ParametersAreOutlinedInGreen) {
    auto emitter = std::make_shared<Emitter>();
    emitter->SetPosition(math::Vector3(5, 6, 7));
    auto wind = std::make_shared<Wind>();
    wind->SetPosition(math::Vector3(1, 0, 0));
    emitter->AddChild(wind);
    BoxHelper helper;
    emitter->DebugDrawTree(&helper);
    ASSERT_EQ(helper.boxes.size(), 2u);
    for (const BoxHelper::Outline& o : helper.boxes) {
        // Every parameter is outlined as a 40-unit cube about its entity, in opaque green.
        EXPECT_EQ(o.box.min, math::Vector3(-20, -20, -20));
        EXPECT_EQ(o.box.max, math::Vector3(20, 20, 20));
        EXPECT_EQ(o.colour.internal, 0xFF00FF00u);
    }
    EXPECT_EQ(helper.boxes[0].matrix.GetTranslation(), math::Vector3(5, 6, 7));
    // The wind's outline sits at the emitter's (5, 6, 7) plus its own (1, 0, 0).
    EXPECT_EQ(helper.boxes[1].matrix.GetTranslation(), math::Vector3(6, 6, 7)) << "the world matrix";
}

TEST(ParticleEmitter, DetachingLeavesTheDisplayAndCurve) {
    World world;
    auto emitter = std::make_shared<Emitter>();
    auto sprite = std::make_shared<Sprite>();
    auto curve = std::make_shared<ColorCurve>();
    emitter->AddChild(sprite);
    emitter->AddChild(curve);
    sprite->Detach();
    curve->Detach();
    EXPECT_TRUE(emitter->GetChildren().empty());
    // Detached, the display and the curve are still referenced by the emitter and keep drawing and
    // tinting.
    EXPECT_EQ(emitter->display, sprite);
    EXPECT_EQ(emitter->color_curve, curve);
}

TEST(ParticleEmitter, ParametersArePickableBoxes) {
    World world;
    Plane plane;
    EXPECT_EQ(plane.GetBoundingBox().min, math::Vector3(-20, -20, -20));
    EXPECT_EQ(plane.GetBoundingBox().max, math::Vector3(20, 20, 20));
    // A line along z through the origin enters the 40-unit box at z -20, the face nearest the
    // line's start.
    EXPECT_TRUE(plane.Intersect(math::Line(math::Vector3(0, 0, -100), math::Vector3(0, 0, 100))));
    EXPECT_EQ(plane.hit_point, math::Vector3(0, 0, -20));
    // At x 30 the line passes outside the box's half width of 20.
    EXPECT_FALSE(plane.Intersect(math::Line(math::Vector3(30, 0, -100), math::Vector3(30, 0, 100))));
    const std::pair<std::string, std::shared_ptr<client::Entity>> ids[] = {
        {"Emitter", std::make_shared<Emitter>()},          {"EmitterSprite", std::make_shared<Sprite>()},
        {"EmitterTrail", std::make_shared<Trail>()},       {"EmitterBox", std::make_shared<Box>()},
        {"EmitterSphere", std::make_shared<Sphere>()},     {"EmitterCylinder", std::make_shared<Cylinder>()},
        {"EmitterWind", std::make_shared<Wind>()},         {"EmitterGravity", std::make_shared<Gravity>()},
        {"EmitterMotor", std::make_shared<Motor>()},       {"EmitterExplosion", std::make_shared<Explosion>()},
        {"EmitterPlane", std::make_shared<Plane>()},
    };
    // Each part's id is its kind name followed by its uid.
    for (const auto& id : ids)
        EXPECT_EQ(id.second->GetId(), id.first + std::to_string(id.second->GetUid()));
}

}  // namespace
