// One emitter of N long-lived particles (100 000 unless told) under a wind, a gravity, a motor
// and a plane: the cost of its update (forces, integration, collisions, the forces' own
// clocks), against a plain loop over a vector of the same records doing the same arithmetic
// inline, warmed up and then taken in turn each round. Prints the medians as particles
// advanced per millisecond for both and the ratio.
//   particles_bench [N] [frames=F] [rounds=R]   (F defaults to 6 000 000 / N, at least 5 and at most 600)
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>
#include "bench/common/BenchSupport.h"
#include "foundation/math/Random.h"
#include "foundation/math/Scalar.h"
#include "motion/Birth.h"
#include "motion/Emitter.h"
#include "motion/Force.h"
#include "motion/Obstacle.h"

namespace {

using namespace client::pflow;
using math::Vector3;

int kParticles = 100000;
int kFrames = 60;
constexpr float kDt = 1.0f / 60;

const Vector3 kWind(0, 0, -50);
const Vector3 kGravityAt(0, 0, 50);
const float kGravity = 100;
const Vector3 kMotorAt(0, 0, 0);
const float kMotor = 50, kMotorRadius = 500;
const Vector3 kPlaneAt(0, 0, 0), kNormal(0, 0, -1);

// The same work written out: what the emitter would cost without its entities and calls.
struct PlainLoop {
    std::vector<Particle> particles;
    float clock = 0;

    void Frame(float dt) {
        // Windows as the emitter's forces have them: unlimited, opening after clock 0.
        const bool active = 0 < clock;
        for (Particle& p : particles) {
            Vector3 a(0, 0, 0);
            if (active) {
                a += kWind * dt;
                Vector3 toward = kGravityAt - p.position;
                a += toward.normalize() * kGravity * dt;
            }
            const Vector3 offset = kMotorAt - p.position;
            const float b = 1 - Vector3::Length(offset) / kMotorRadius;
            if (b >= 0 && b <= 1 && active) {
                Vector3 swirl;
                Vector3::Cross(swirl, Vector3(0, 0, 1), offset);
                a += swirl.normalize() * kMotor * dt * std::sqrt(b);
            }
            p.age += dt;
            if (!(0 < p.age && p.age < p.lifespan))
                continue;
            p.velocity += a;
            p.previous = p.position;
            p.position = p.position + p.velocity * dt;
            p.angle += dt * p.spin;
        }
        for (Particle& p : particles) {
            const float d0 = Vector3::Dot(kNormal, kPlaneAt - p.position);
            if (d0 > 0)
                continue;
            p.spin *= 0.5f;
            p.velocity = (p.velocity - kNormal * (2 * Vector3::Dot(kNormal, p.velocity))) * 0.5f;
            const float d1 = Vector3::Dot(kNormal, kPlaneAt - p.previous);
            const Vector3 c = math::Sign(d1) == math::Sign(d0)
                                  ? p.position + kNormal * d0
                                  : p.position + (p.position - p.previous) * (d0 / (d1 - d0));
            Vector3 direction = p.velocity;
            direction.normalize();
            p.previous = p.position;
            p.position = c + direction * Vector3::Length(c - p.position);
        }
        clock += dt;
    }
};

float Checksum(const std::vector<Particle>& particles) {
    float sum = 0;
    for (const Particle& p : particles)
        sum += p.position.x + p.position.y + p.position.z;
    return sum;
}

}  // namespace

int main(int argc, char** argv) {
    const bench::Options options = bench::ParseOptions(argc, argv, 100000, 0);
    kParticles = options.count;
    kFrames = options.frames ? options.frames : std::clamp(6000000 / kParticles, 5, 600);
    math::srand(42);
    auto emitter = std::make_shared<Emitter>();
    auto birth = std::make_shared<Sphere>();
    birth->radius = math::Vector2(0, 100);
    birth->SetPosition(Vector3(0, 0, 50));
    birth->lifespan = math::Vector2(1e9f, 0);
    birth->size = math::Vector2(5, 0);
    birth->count = kParticles;
    emitter->AddChild(birth);
    auto wind = std::make_shared<Wind>();
    wind->force = kWind;
    auto gravity = std::make_shared<Gravity>();
    gravity->SetPosition(kGravityAt);
    gravity->force = kGravity;
    auto motor = std::make_shared<Motor>();
    motor->SetPosition(kMotorAt);
    motor->force = kMotor;
    motor->radius = kMotorRadius;
    auto plane = std::make_shared<Plane>();
    plane->SetPosition(kPlaneAt);
    plane->normal = kNormal;
    emitter->AddChild(wind);
    emitter->AddChild(gravity);
    emitter->AddChild(motor);
    emitter->AddChild(plane);

    PlainLoop plain;
    plain.particles = emitter->particles;

    // One frame each first: both paths must do the same work.
    emitter->ResetEmitter();
    for (int i = 0; i < 3; ++i) {
        emitter->Animate(kDt);
        plain.Frame(kDt);
    }
    const float a = Checksum(emitter->particles), b = Checksum(plain.particles);
    if (std::fabs(a - b) > 1e-3f * (1 + std::fabs(a))) {
        std::printf("the two paths disagree: %g against %g\n", a, b);
        return 1;
    }

    const bench::Medians m = bench::Interleave(
        options.rounds, [&] { return bench::MicrosecondsPerFrame(kFrames, [&](int) { emitter->Animate(kDt); }); },
        [&] { return bench::MicrosecondsPerFrame(kFrames, [&](int) { plain.Frame(kDt); }); });
    const double engine_us = m.engine, plain_us = m.baseline;
    const double engine_rate = kParticles / (engine_us / 1000);
    const double plain_rate = kParticles / (plain_us / 1000);
    std::printf("particles: one emitter, %d particles, wind + gravity + motor + plane, medians of %d rounds in turn "
                "of %d updates\n",
                kParticles, options.rounds, kFrames);
    std::printf("  emitter update   %8.0f us per update  %8.0f particles per ms\n", engine_us, engine_rate);
    std::printf("  plain C++ loop   %8.0f us per update  %8.0f particles per ms\n", plain_us, plain_rate);
    std::printf("  ratio (emitter time / plain time): %.2f\n", engine_us / plain_us);
    std::printf("  (checksums %g, %g)\n", Checksum(emitter->particles), Checksum(plain.particles));
    bench::PrintFigure("one emitter of " + std::to_string(kParticles) +
                           " particles, wind, gravity, motor, plane vs plain loop",
                       "µs", engine_us, plain_us);
    return 0;
}
