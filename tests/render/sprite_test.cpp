// The sprite entity through a camera double and a scene double: the update's steps, the
// animation, the slice fan, the L shape, picking, and the faults mended on the way.
#include <Python.h>
#include <boost/python.hpp>
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include "SpriteFixture.h"
#include "render/Sprite.h"

namespace {

using namespace test;
using namespace sprites_test;
using client::Sprite;
namespace bp = boost::python;

// Adds to the shared fixture a sprite sheet with five animations, a plain image, a sprite factory
// and an index reader.
class SpriteTest : public SpriteFixture {
protected:
    void SetUp() override {
        // Runs the fixture's own setup before the files below are added to it.
        SpriteFixture::SetUp();
        // "sheet": frames of 32x32, 33x33 and 16x16; loops "idle" (rate 12, 2 frames), "spin"
        // (rate 10, 3 frames), "flash" (rate 5, 3 frames).
        const Block tree = Node("SPRT", {
            Anim("idle", 12, {Frame(32, 32, 0, 0, 32, 32, 0, 0, 0.5f, 0.5f), Frame(32, 32, 0, 0, 32, 32, 0.5f, 0, 1, 0.5f)}),
            Anim("odd", 1, {Frame(33, 33, 0, 0, 33, 33)}),
            Anim("spin", 10, {Frame(16, 16, 0, 0, 16, 16), Frame(16, 16, 2, 2, 14, 14), Frame(16, 16, 0, 0, 16, 16)}),
            Anim("flash", 5, {Frame(16, 16, 0, 0, 16, 16), Frame(16, 16, 0, 0, 16, 16), Frame(16, 16, 0, 0, 16, 16)}),
            Anim("empty", 3, {})});
        // The sheet carries its sprite tree after a 64 x 64 image; plain.tga is an image with no
        // tree.
        files->Add("sprites/sheet.tga", WithTrailer(Tga(64, 64), tree));
        files->Add("sprites/plain.tga", Tga(20, 10));
    }

    // The defaults give a camera-facing sheet sprite with a stored size of 1 x 1, no flags, frame
    // 0 and no slice. An empty animation leaves the sheet's default, idle.
    std::shared_ptr<Sprite> Make(const std::string& animation = "", int flags = 0,
                                 const math::Vector2& size = math::Vector2(1, 1),
                                 const std::string& source = "sprites/sheet.tga", Sprite::Align align = Sprite::Camera,
                                 const math::Vector2& slice = math::Vector2(0, 0), float offset = 0) {
        return std::make_shared<Sprite>("s", math::Vector3(0, 0, 0), math::Vector3(1, 1, 1), math::Color(),
                                        size, source, flags, 0, slice, offset, align, animation);
    }

    // Copies the surface's first index_count indices, so cases can compare the whole list with ==.
    static std::vector<std::uint16_t> Indices(const Sprite& s) {
        const client::Surface& surface = s.GetSurface();
        return std::vector<std::uint16_t>(surface.indices, surface.indices + surface.index_count);
    }
};

TEST_F(SpriteTest, SnapsToWholePixels) {
    // With the camera at one world unit per screen unit, the sprite's right axis is +x and its
    // downward axis -y: the left edge is on screen at s.x + x of vertex 0, the top at s.y - y.
    struct Case {
        const char* animation;
        float sx, sy;
        bool renderer_offsets;  // the renderer applies the half pixel itself: hp = 0
        float left, top;        // expected, on screen
    };
    // Traced from the centre: at sx 100.7 the centre rounds to 101, so the 32-wide idle frame's
    // left edge is 101 - 16 = 85 and its top is 51 - 16 + 0.5. The 33-wide odd frame keeps the
    // same left edge and puts its extra pixel on the right. With the renderer applying the half
    // pixel itself, the left edge is half a pixel less (100 - 16.5) and the top a whole pixel less
    // (50 - 16.5 instead of 50 - 15.5).
    const Case cases[] = {
        {"idle", 100.0f, 50.0f, false, 100 - 16, 50 - 16 + 0.5f},
        {"idle", 100.3f, 50.3f, false, 100 - 16, 50 - 16 + 0.5f},
        {"idle", 100.7f, 50.7f, false, 101 - 16, 51 - 16 + 0.5f},
        {"idle", 100.3f, 50.3f, true, 100 - 16.5f, 50 - 16.5f},
        {"odd", 100.3f, 50.3f, false, 100 - 16, 50 - 16 + 0.5f},
        {"odd", 100.7f, 50.7f, false, 101 - 16, 51 - 16 + 0.5f},
        {"odd", 100.7f, 50.7f, true, 101 - 16.5f, 51 - 16.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.animation) + " at " + std::to_string(c.sx) + (c.renderer_offsets ? " hp 0" : " hp 0.5"));
        // Set before Make and Update, so the sprite built next sees it.
        renderer.info.half_pixel_offset = c.renderer_offsets;
        // The camera double reports this screen position for the sprite; it is fractional to
        // exercise the rounding.
        camera->screen = math::Vector2(c.sx, c.sy);
        auto s = Make(c.animation);
        s->Update(0);
        const vertex_t& v0 = s->GetSurface().vertices[0];
        EXPECT_NEAR(c.sx + v0.position.x, c.left, 1e-4);
        EXPECT_NEAR(c.sy - v0.position.y, c.top, 1e-4);
        const float width = s->GetSurface().vertices[1].position.x - v0.position.x;
        // Snapping moves the quad but never changes its width.
        EXPECT_NEAR(width, std::string(c.animation) == "odd" ? 33 : 32, 1e-4);
    }
}

TEST_F(SpriteTest, SizeInWorldUnitsOrScreenPixels) {
    // At five world units per pixel, a fixed 32-pixel frame is 160 units wide.
    camera->scale = 5;
    auto fixed = Make("idle");
    fixed->Update(0);
    EXPECT_NEAR(fixed->GetSurface().vertices[1].position.x - fixed->GetSurface().vertices[0].position.x, 32 * 5, 1e-3);

    // NonFixed takes the stored size, 2 x 3, as world units.
    auto world = Make("idle", Sprite::NonFixed, math::Vector2(2, 3));
    world->Update(0);
    const vertex_t* v = world->GetSurface().vertices;
    EXPECT_NEAR(v[1].position.x - v[0].position.x, 2, 1e-4);
    // Vertex 0 is at the top of the quad and vertex 3 at the bottom.
    EXPECT_NEAR(v[0].position.y - v[3].position.y, 3, 1e-4);

    // Under a perspective camera a fixed size is measured in the pixels at the sprite's depth
    // (the camera's GetScaleAt there is no pixel size: it would make the sprite hundreds of
    // times too large and snap it by hundreds of units).
    camera->projection = ICamera::Perspective;
    camera->scale = -850;
    auto far = Make("idle");
    far->Update(0);
    // One pixel at the sprite's distance of 100 is 2 x 100 x tan(22.5°) / 768, about 0.108, so the
    // frame is about 3.45 units wide.
    const float pixel = 2 * 100 * std::tan(22.5f * 3.14159265f / 180) / 768;
    const vertex_t* f = far->GetSurface().vertices;
    EXPECT_NEAR(f[1].position.x - f[0].position.x, 32 * pixel, 1e-4);
    EXPECT_NEAR(far->GetWorldSize().x, 32 * pixel, 1e-4);
    // 20 pixels is about 2.2 units, against an offset that the wrong scale would make hundreds of
    // units.
    EXPECT_LT(std::fabs(f[0].position.x), 20 * pixel) << "snapped by at most a pixel or so";
    // Restored so the cases below use the orthogonal double again.
    camera->projection = ICamera::Orthogonal;

    // Natural size only when both stored components are at most 1.
    struct Case {
        math::Vector2 stored;
        const char* animation;
        math::Vector2 expected;
    };
    // When both components are at most 1, the sprite takes the frame's own size, 32 or 33. When
    // either is above 1, it keeps the stored size. (0, 0) with the default animation gives idle's
    // 32 x 32.
    const Case cases[] = {{{1, 1}, "idle", {32, 32}}, {{0.5f, 1}, "odd", {33, 33}}, {{2, 1}, "idle", {2, 1}},
                          {{1, 7}, "idle", {1, 7}}, {{0, 0}, "", {32, 32}}};
    for (const Case& c : cases) {
        auto s = Make(c.animation, 0, c.stored);
        EXPECT_EQ(s->GetSize(), c.expected) << c.stored.x << "," << c.stored.y;
    }
    auto plain = std::make_shared<Sprite>("p", math::Vector3(), math::Vector3(1, 1, 1), math::Color(),
                                          math::Vector2(1, 1), "sprites/plain.tga", 0, 0, math::Vector2(), 0,
                                          Sprite::Camera, "");
    // Without a sprite tree, the natural size is the texture's, 20 x 10, as a single frame.
    EXPECT_EQ(plain->GetSize(), math::Vector2(20, 10));
    EXPECT_EQ(plain->GetCount(), 1);
}

TEST_F(SpriteTest, DefaultAnimationStandsStillAndSetAnimationPlays) {
    auto s = Make();
    ASSERT_NE(s->GetCurrentAnimation(), nullptr);
    EXPECT_EQ(s->GetAnimationName(), "idle");
    // The default animation is set without a rate, so Update(1) stays on frame 0.
    EXPECT_EQ(s->rate, 0);
    s->Update(1);
    EXPECT_EQ(s->GetFramePosition(), 0);

    EXPECT_TRUE(s->SetAnimation("spin"));
    // SetAnimation takes spin's rate from the file.
    EXPECT_EQ(s->rate, 10);
    // Names are matched case-sensitively, and a failed call keeps the current animation.
    // PlayAnimation with an unknown name also fails.
    EXPECT_FALSE(s->SetAnimation("Spin"));
    EXPECT_EQ(s->GetAnimationName(), "spin");
    EXPECT_FALSE(s->PlayAnimation("nothing"));

    // The animation keyword plays at the file's rate, from the frame argument.
    auto t = std::make_shared<Sprite>("t", math::Vector3(), math::Vector3(1, 1, 1), math::Color(),
                                      math::Vector2(1, 1), "sprites/sheet.tga", 0, 2, math::Vector2(), 0,
                                      Sprite::Camera, "spin");
    // The animation argument starts playing at once, from the frame argument, 2.
    EXPECT_EQ(t->rate, 10);
    EXPECT_EQ(t->GetFrame(), 2);

    // The frame setter: frame 7 of three selects frame 1; an animation without frames none.
    t->SetFrame(7);
    // 7 modulo the three frames of spin is 1.
    EXPECT_EQ(t->GetCurrentFrame(), &t->GetCurrentAnimation()->frames[1]);
    EXPECT_EQ(t->GetCount(), 3);
    // An animation without frames can still be set; it then has no current frame and a count of 0.
    EXPECT_TRUE(t->SetAnimation("empty"));
    t->SetFrame(1);
    EXPECT_EQ(t->GetCurrentFrame(), nullptr);
    EXPECT_EQ(t->GetCount(), 0);
    t->Update(1);  // nothing to step through
}

TEST_F(SpriteTest, FrameInfo) {
    auto s = Make();
    const Sprite::frame_info_t info = s->GetFrameInfo("spin", 1);
    // Spin's frame 1 has the rect (2, 2, 14, 14). Frame without pack arguments gives a pack
    // reaching 1.
    EXPECT_EQ(info.rect.left, 2);
    EXPECT_EQ(info.rect.bottom, 14);
    EXPECT_EQ(info.pack.max.x, 1.0f);
    struct Case {
        const char* name;
        int index;
    } zero[] = {{"spin", 3}, {"spin", -1}, {"spin", -2147483647 - 1}, {"nothing", 0}, {"empty", 0}};
    for (const Case& c : zero) {
        const Sprite::frame_info_t z = s->GetFrameInfo(c.name, c.index);
        EXPECT_EQ(z.rect.right, 0) << c.name << " " << c.index;
        EXPECT_EQ(z.pack.max.x, 0.0f) << c.name << " " << c.index;
    }
}

class SpriteEvents : public SpriteTest {
protected:
    void SetUp() override {
        SpriteTest::SetUp();
        // The interpreter is started once per process and shared by later tests.
        if (!Py_IsInitialized())
            Py_Initialize();
        bp::object main = bp::import("__main__");
        globals = main.attr("__dict__");
        // Runs in the globals of __main__. Each SetUp rebinds fired to a fresh list, and finished
        // appends its argument tuple on every call.
        bp::exec("fired = []\ndef finished(*args):\n    fired.append(args)\n", globals, globals);
    }
    // Counts the calls recorded since the last SetUp.
    int Fired() { return static_cast<int>(bp::len(globals["fired"])); }
    // Subscribes the Python function to the sprite's AnimationFinished event.
    void Listen(Sprite& s) { s.AnimationFinished += globals["finished"]; }

    bp::object globals;
};

TEST_F(SpriteEvents, WrapsOnceAndFiresOnce) {
    auto s = Make("spin");
    Listen(*s);
    s->Update(0.35f);  // 0 -> 3.5, one wrap
    // Spin runs at 10 frames a second over three frames, so 3.5 wraps to 0.5, which is frame 0.
    EXPECT_NEAR(s->GetFramePosition(), 0.5f, 1e-5);
    EXPECT_EQ(s->GetCurrentFrame(), &s->GetCurrentAnimation()->frames[0]);
    EXPECT_EQ(Fired(), 1);
    EXPECT_EQ(bp::len(globals["fired"][0]), 0) << "handlers get no arguments";
    s->Update(1.0f);  // 0.5 -> 10.5: three counts at once, still one firing
    // 10.5 - 9 = 1.5. The event fires once per update that wraps, not once per lap.
    EXPECT_NEAR(s->GetFramePosition(), 1.5f, 1e-4);
    EXPECT_EQ(Fired(), 2);
    // While paused, Update leaves the position alone and fires nothing.
    s->pause = true;
    s->Update(1.0f);
    EXPECT_NEAR(s->GetFramePosition(), 1.5f, 1e-4);
    EXPECT_EQ(Fired(), 2);
}

TEST_F(SpriteEvents, PlayedAnimationReturnsToTheLoop) {
    auto s = Make("idle");
    Listen(*s);
    // Idle advances at its rate of 12 before the plays.
    s->Update(0.1f);
    ASSERT_TRUE(s->PlayAnimation("flash"));
    ASSERT_TRUE(s->PlayAnimation("spin"));  // keeps the first return animation
    EXPECT_EQ(s->GetAnimationName(), "spin");
    // 0.1 s at 10 gives position 1, still within spin's three frames.
    s->Update(0.1f);
    EXPECT_EQ(s->GetAnimationName(), "spin");
    s->Update(0.25f);  // 1 -> 3.5: wraps, back to idle at frame 0, the rest of the update skipped
    EXPECT_EQ(Fired(), 1);
    EXPECT_EQ(s->GetAnimationName(), "idle");
    EXPECT_EQ(s->GetFramePosition(), 0);
    EXPECT_EQ(s->rate, 10) << "the rate stays that of the finished animation";
    s->Update(0.05f);
    EXPECT_EQ(s->GetAnimationName(), "idle");
    // 0.05 s at 10 gives 0.5, still idle's frame 0.
    EXPECT_EQ(s->GetFrame(), 0);
    s->Update(0.1f);  // 0.5 + 1 = 1.5
    // Frame 1 is the second of idle's two frames.
    EXPECT_EQ(s->GetFrame(), 1);
}

TEST_F(SpriteEvents, MendedFramePositionsStayInsideTheAnimation) {
    struct Case {
        const char* what;
        int set_frame;
        float rate, dt;
        float expected;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Worked values: 2000000001.0f rounds to 2000000000 as a float, whose remainder by 3 is 2. 0 -
    // 10 x 0.35 = -3.5 wraps to 2.5, and -4 wraps to 2. A NaN rate or an infinite one gives frame
    // 0.
    const Case cases[] = {
        {"a frame of 2 000 000 000 takes all counts at once", 2000000000, 1, 1, std::fmod(2000000001.0f, 3.0f)},
        {"a negative rate wraps upward", 0, -10, 0.35f, 2.5f},
        {"a negative frame set by a script wraps upward", -4, 0, 1, 2.0f},
        {"a non-finite rate gives frame 0", 1, nan, 1, 0},
        {"an infinite step gives frame 0", 1, inf, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto s = Make("spin");
        s->SetFrame(c.set_frame);
        s->rate = c.rate;
        s->Update(c.dt);
        EXPECT_NEAR(s->GetFramePosition(), c.expected, 1e-3);
        // Whatever the position, the current frame must point into the animation's own frame
        // vector.
        const auto* frames = &s->GetCurrentAnimation()->frames;
        ASSERT_NE(s->GetCurrentFrame(), nullptr);
        EXPECT_GE(s->GetCurrentFrame(), &frames->front());
        EXPECT_LE(s->GetCurrentFrame(), &frames->back());
    }
}

TEST_F(SpriteTest, ActiveRectCropsTheWidthAndMapsTextureCoordinates) {
    auto s = Make("odd");  // pack (0, 0)-(1, 1)
    // Half the width crops the 33-wide frame to 16.5 and its u range to 0 to 0.5.
    s->active_rect = math::Box2(0, 0, 0.5f, 1);
    s->Update(0);
    const vertex_t* v = s->GetSurface().vertices;
    EXPECT_NEAR(v[1].position.x - v[0].position.x, 16.5f, 1e-4);
    EXPECT_NEAR(v[1].uv0.x, 0.5f, 1e-6);
    EXPECT_NEAR(v[0].uv0.x, 0.0f, 1e-6);

    s->active_rect = math::Box2(0.25f, 0.5f, 1, 1);
    s->Update(0);
    EXPECT_NEAR(v[1].position.x - v[0].position.x, 33, 1e-4);
    // The rect's left and top become the first vertex's texture coordinates.
    EXPECT_NEAR(v[0].uv0.x, 0.25f, 1e-6);
    EXPECT_NEAR(v[0].uv0.y, 0.5f, 1e-6);

    // The frame's pack maps the coordinates into the atlas.
    auto idle = Make("idle");
    idle->SetFrame(1);  // pack (0.5, 0)-(1, 0.5)
    idle->Update(0);
    const vertex_t* w = idle->GetSurface().vertices;
    // Idle frame 1's pack, (0.5, 0)-(1, 0.5), maps u to 0.5..1 and v to 0..0.5.
    EXPECT_NEAR(w[0].uv0.x, 0.5f, 1e-6);
    EXPECT_NEAR(w[2].uv0.x, 1.0f, 1e-6);
    EXPECT_NEAR(w[2].uv0.y, 0.5f, 1e-6);
}

TEST_F(SpriteTest, SliceFans) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float a0, a1;
        std::vector<std::uint16_t> indices;
    };
    // Vertices 0 to 3 are the corners, with 1 at the upper right. 4 is the start of the slice, 5
    // its end, and 6 the vertex every fan triangle shares. Angles run clockwise from the top and
    // pass through each corner they cross. A full turn and an empty range both give the single
    // triangle 4, 5, 6. An end before its start wraps through all four corners, and a non-finite
    // angle gives no triangles.
    const Case cases[] = {
        {0, 90, {4, 1, 6, 1, 5, 6}},
        {0, 180, {4, 1, 6, 1, 2, 6, 2, 5, 6}},
        {270, 90, {4, 0, 6, 0, 1, 6, 1, 5, 6}},
        {0, 360, {4, 5, 6}},
        {90, 90, {4, 5, 6}},
        {10, 5, {4, 1, 6, 1, 2, 6, 2, 3, 6, 3, 0, 6, 0, 5, 6}},
        {nan, 90, {}},
        {0, std::numeric_limits<float>::infinity(), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.a0) + " to " + std::to_string(c.a1));
        auto s = Make("odd", 0, math::Vector2(1, 1), "sprites/sheet.tga", Sprite::Camera, math::Vector2(c.a0, c.a1));
        s->Update(0);
        EXPECT_EQ(Indices(*s), c.indices);
        // Never more indices than Sprite::kIndices.
        EXPECT_LE(s->GetSurface().index_count, Sprite::kIndices);
    }
    // The start of (0, 90) is the middle of the top edge, its end the middle of the right edge.
    auto s = Make("odd", 0, math::Vector2(1, 1), "sprites/sheet.tga", Sprite::Camera, math::Vector2(0, 90));
    s->Update(0);
    const vertex_t* v = s->GetSurface().vertices;
    EXPECT_NEAR(v[4].uv0.x, 0.5f, 1e-5);
    EXPECT_NEAR(v[4].uv0.y, 0.0f, 1e-5);
    EXPECT_NEAR(v[5].uv0.x, 1.0f, 1e-5);
    EXPECT_NEAR(v[5].uv0.y, 0.5f, 1e-5);
    EXPECT_NEAR(v[4].position.y, v[0].position.y, 1e-4);
    EXPECT_NEAR(v[5].position.x, v[1].position.x, 1e-4);
    // Four corners, the two slice ends and the shared vertex.
    EXPECT_EQ(s->GetSurface().vertex_count, 7);
}

TEST_F(SpriteTest, LShapeBendsAtTheFootLine) {
    auto plain = Make("odd");
    plain->Update(0);
    // A plain sprite is one quad of two triangles.
    EXPECT_EQ(Indices(*plain), (std::vector<std::uint16_t>{0, 1, 2, 2, 3, 0}));
    EXPECT_EQ(plain->GetSurface().vertex_count, 4) << "only the vertices the indices reach";

    auto bent = Make("odd", Sprite::LShape);
    bent->Update(0);
    // An upright quad 0, 1, 8, 9 above the foot line and a flattened one 9, 8, 7, 6 below it,
    // sharing the crossing points 8 and 9.
    EXPECT_EQ(Indices(*bent), (std::vector<std::uint16_t>{0, 1, 8, 8, 9, 0, 9, 8, 7, 7, 8, 6}));
    EXPECT_EQ(bent->GetSurface().vertex_count, 10);
    const vertex_t* v = bent->GetSurface().vertices;
    // Upright above the foot line, the points where the quad crosses it, flattened below it.
    EXPECT_GT(v[0].position.y, 0);
    EXPECT_NEAR(v[8].position.y, 0, 1e-5);
    EXPECT_NEAR(v[9].position.y, 0, 1e-5);
    EXPECT_NEAR(v[8].position.x, v[1].position.x, 1e-5);
    // The flattened corners lie at z 0.001, just above the ground.
    EXPECT_NEAR(v[6].position.z, 0.001f, 1e-4);
    EXPECT_NEAR(v[7].position.z, 0.001f, 1e-4);
    const float t0 = v[8].uv0.y;
    // The foot line at y 0 crosses the centred quad near half height, so the crossing's v lies
    // between 0.4 and 0.6.
    EXPECT_GT(t0, 0.4f);
    EXPECT_LT(t0, 0.6f);

    // A sprite wholly above its foot line stays a plain quad; an axis-aligned one lies flat.
    auto flat = Make("odd", 0, math::Vector2(1, 1), "sprites/sheet.tga", Sprite::AxisZ);
    flat->Update(0);
    // AxisZ uses vertices 4 to 7 for its flat quad, so vertex_count is 8.
    EXPECT_EQ(Indices(*flat), (std::vector<std::uint16_t>{4, 5, 6, 6, 7, 4}));
    EXPECT_EQ(flat->GetSurface().vertex_count, 8);
}

TEST_F(SpriteTest, ColourDepthFlagsAndOffset) {
    auto s = Make("odd", 0, math::Vector2(1, 1), "sprites/sheet.tga", Sprite::Camera, math::Vector2(), 10);
    s->SetColor(math::Color(0x80FF0000));
    s->pivot = math::Vector3(1, 2, 3);
    s->Update(0);
    const client::Surface& surface = s->GetSurface();
    EXPECT_EQ(surface.colour, 0x80FF0000u);
    // The colour, alpha included, reaches the surface and each of the first ten vertices, beyond
    // the four this quad draws.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(surface.vertices[i].colour, 0x80FF0000u) << i;
    // The surface centre takes the pivot's z.
    EXPECT_EQ(surface.centre.z, 3);
    EXPECT_EQ(surface.flags, static_cast<int>(s->GetFlags()));
    // Pushed 10 along the view: the camera at z 100 looking down -z sees it at distance 110.
    EXPECT_NEAR(surface.vertices[0].position.z, -10, 1e-4);
    EXPECT_NEAR(surface.depth, 110, 1e-3);

    auto ignore = Make("odd", Sprite::IgnoreOffset);
    ignore->Update(0);
    EXPECT_EQ(ignore->GetSurface().depth, 0);

    s->Render(scene.get());
    // Rendering hands the scene double one batch of the four vertices and six indices in use,
    // without a world matrix.
    ASSERT_EQ(scene->drawn.size(), 1u);
    EXPECT_EQ(scene->drawn[0].vertices.size(), 4u);
    EXPECT_EQ(scene->drawn[0].indices.size(), 6u);
    EXPECT_FALSE(scene->drawn[0].has_world);
}

TEST_F(SpriteTest, PickedOnItsUnsnappedQuad) {
    auto s = Make("odd");
    s->SetPosition(math::Vector3(5, 0, 0));
    // Refreshed after the move, so picking sees the new position.
    s->UpdateWorldTransform(true);
    EXPECT_TRUE(s->Intersect(math::Line(math::Vector3(5, 0, 50), math::Vector3(5, 0, -50))));
    EXPECT_NEAR(s->hit_point.z, 0, 1e-4);
    // The odd frame is 33 wide, extending 16.5 on either side of x 5, so a line at 5 + 16 hits and
    // one at 5 + 17 misses.
    EXPECT_TRUE(s->Intersect(math::Line(math::Vector3(5 + 16, 16, 50), math::Vector3(5 + 16, 16, -50))));
    EXPECT_FALSE(s->Intersect(math::Line(math::Vector3(5 + 17, 0, 50), math::Vector3(5 + 17, 0, -50))));
}

TEST_F(SpriteTest, MissingMaterialIsTheConstructorsError) {
    try {
        Make("", 0, math::Vector2(1, 1), "sprites/none.tga");
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        // The material is named after the source without its extension.
        EXPECT_EQ(std::string(e.what()), "Error loading material sprites/none.");
    }
    // A source that is no sprite file still shows the texture.
    auto plain = Make("", 0, math::Vector2(1, 1), "sprites/plain.tga");
    EXPECT_EQ(plain->GetCurrentAnimation(), nullptr);
    plain->Update(0);
    EXPECT_NEAR(plain->GetSurface().vertices[1].position.x - plain->GetSurface().vertices[0].position.x, 20, 1e-4);
}

}  // namespace
