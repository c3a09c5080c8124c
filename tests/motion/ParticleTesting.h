// Shared pieces of the particle tests: a scene double that copies every surface it is asked to
// draw, with a camera at the origin looking down -z (so sprite axes are U = +x, V = -y), and
// a framework that makes it the current scene.
#pragma once
#include <gtest/gtest.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>
#include "IClientScene.h"
#include "IMaterial.h"
#include "ISurface.h"
#include "core/Camera.h"
#include "foundation/framework.h"
#include "foundation/math/Light.h"
#include "foundation/math/Random.h"
#include "motion/Birth.h"
#include "motion/ColorCurve.h"
#include "motion/Emitter.h"
#include "motion/Force.h"
#include "motion/Obstacle.h"
#include "motion/ParticleDisplay.h"
#include "support/FakeFramework.h"
#include "support/CopyingScene.h"

namespace particles_test {

using namespace client::pflow;

using test::CopyingScene;
using Drawn = CopyingScene::Drawn;

// Any material will do: the scene double does not look inside.
struct PlainMaterial : IMaterial {
    IShader* GetShader() const override { return nullptr; }
    ILayer* GetLayer(int) const override { return nullptr; }
    int GetLayerCount() const override { return 0; }
    int width() const override { return 1; }
    int height() const override { return 1; }
};

struct World {
    FakeFramework framework;
    std::shared_ptr<CopyingScene> scene = std::make_shared<CopyingScene>();
    std::shared_ptr<client::Camera> camera = std::make_shared<client::Camera>();
    World() {
        scene->camera = camera;
        framework.scene = scene;
        SetFramework(&framework);
    }
    ~World() { SetFramework(nullptr); }
};

// An emitter with one particle placed by hand (both vectors, as a birth would).
inline std::shared_ptr<Emitter> EmitterWith(const std::vector<Particle>& particles) {
    auto e = std::make_shared<Emitter>();
    e->particles = particles;
    e->initial_particles = particles;
    return e;
}

inline Particle At(const math::Vector3& position, float age = 0.5f, float lifespan = 10.0f) {
    Particle p;
    p.position = position;
    p.previous = position;
    p.age = age;
    p.lifespan = lifespan;
    return p;
}

inline math::Vector3 Position(const vertex_t& v) {
    return math::Vector3(v.position.x, v.position.y, v.position.z);
}

}  // namespace particles_test
