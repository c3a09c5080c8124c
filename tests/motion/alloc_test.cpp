// A steady particle effect allocates nothing per frame: every allocation of the process is
// counted here, and the counter must stand still over whole frames of updating and drawing.
// Refused allocations play an emitter that cannot take the particles a script asks for.
#include <Python.h>
#include <boost/python.hpp>
#include <atomic>
#include <cstdlib>
#include <new>
#include "ParticleTesting.h"
#include "support/CountingAllocator.h"

extern "C" PyObject* PyInit_core();

namespace {

using namespace particles_test;

// Counts the surfaces and their vertices without keeping anything.
class CountingScene : public CopyingScene {
public:
    int surfaces = 0;
    long vertices = 0;
    void Draw(ISurface* surface, const IMaterial*) override {
        ++surfaces;
        vertices += surface->GetVertexCount();
    }
};

TEST(ParticleFrames, ASteadyEffectAllocatesNothing) {
    World world;
    auto scene = std::make_shared<CountingScene>();
    scene->camera = world.camera;
    world.camera->LookAt(math::Vector3(0, -300, 300), math::Vector3(0, 0, 0), math::Vector3(0, 0, 1));
    world.framework.scene = scene;
    auto material = std::make_shared<PlainMaterial>();

    for (bool trail : {false, true}) {
        SCOPED_TRACE(trail ? "trail" : "sprite");
        auto emitter = std::make_shared<Emitter>();
        emitter->dispose_when_finished = false;
        std::shared_ptr<Sprite> display = trail ? std::make_shared<Trail>() : std::make_shared<Sprite>();
        display->material = material;
        emitter->AddChild(display);
        auto curve = std::make_shared<ColorCurve>();
        curve->AddKey(0, math::Color(0xFFFFFF00));
        curve->AddKey(1, math::Color(0x00FF0000));
        emitter->AddChild(curve);
        auto birth = std::make_shared<Sphere>();
        birth->lifespan = math::Vector2(100, 0);
        birth->size = math::Vector2(4, 0);
        birth->count = 5000;  // more than one surface of sprites
        emitter->AddChild(birth);
        auto wind = std::make_shared<Wind>();
        wind->force = math::Vector3(0, 0, -50);
        auto motor = std::make_shared<Motor>();
        auto explosion = std::make_shared<Explosion>();
        auto plane = std::make_shared<Plane>();
        plane->SetPosition(math::Vector3(0, 0, -50));
        for (const std::shared_ptr<client::Entity>& child :
             std::vector<std::shared_ptr<client::Entity>>{wind, motor, explosion, plane})
            emitter->AddChild(child);

        // The arrays, the walk stacks and the trails' histories grow to their full size first
        // (a trail point every four frames, nine points at most).
        for (int frame = 0; frame < 40; ++frame) {
            emitter->Animate(1.0f / 60);
            emitter->RenderTree(scene.get());
        }
        scene->surfaces = 0;
        const long before = test::AllocationCount();
        for (int frame = 0; frame < 20; ++frame) {
            emitter->Animate(1.0f / 60);
            emitter->RenderTree(scene.get());
        }
        EXPECT_EQ(test::AllocationCount() - before, 0);
        // Sprites: two surfaces of quads and two of light spots. Trails: 341 particles of nine
        // points fill a surface's 32768 indices, so 15 surfaces and no light spots.
        EXPECT_EQ(scene->surfaces, trail ? 20 * 15 : 20 * 4);
    }
}

// The particles' room is refused: the script gets a MemoryError that names the class, the
// property and the number asked for, and the emitter keeps none of the set.
TEST(ParticleShortage, ARefusedSpawnRaisesAMemoryErrorThatSaysWhat) {
    namespace bp = boost::python;
    World world;
    if (!Py_IsInitialized()) {
        PyImport_AppendInittab("core", &PyInit_core);
        Py_Initialize();
    }
    bp::dict names;
    names["__builtins__"] = bp::import("builtins");
    bp::exec("import core.pflow as pflow\n"
             "e = pflow.Emitter()\n"
             "b = pflow.BirthBox()\n"
             "b.id = 'sparks'\n"
             "e.Attach(b)\n",
             names, names);
    test::RefuseAllocationsAbove(1 << 20);
    bp::exec("try:\n"
             "    b.count = 100000\n"
             "    message = 'no error'\n"
             "except MemoryError as error:\n"
             "    message = str(error)\n",
             names, names);
    test::RefuseAllocationsAbove(SIZE_MAX);
    const std::string message = bp::extract<std::string>(names["message"]);
    EXPECT_NE(message.find("Birth.count"), std::string::npos) << message;
    EXPECT_NE(message.find("100000"), std::string::npos) << message;
    EXPECT_NE(message.find("sparks"), std::string::npos) << message;
    Emitter& emitter = bp::extract<Emitter&>(names["e"]);
    EXPECT_TRUE(emitter.particles.empty());
    EXPECT_TRUE(emitter.initial_particles.empty());
}

}  // namespace
