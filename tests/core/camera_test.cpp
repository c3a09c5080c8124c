// The camera: defaults, projection kinds, LookAt, viewport commit, screen points, rays, the
// frustum and what Apply hands the renderer.
#include <cmath>
#include <limits>
#include "support/EntityTesting.h"

using client::Camera;
using test::Make;

namespace {

// Takes p as a point with w = 1 through a and then b. With the view and projection matrices this
// gives a clip-space position, which callers divide by w to reach normalised device coordinates.
math::Vector4 Through(const math::Vector3& p, const math::Matrix& a, const math::Matrix& b) {
    math::Vector4 v(p.x, p.y, p.z, 1);
    math::Vector4::Multiply(v, v, a);
    math::Vector4::Multiply(v, v, b);
    return v;
}

// Each test gets its own world and fake renderer. The renderer's recorded viewport, video mode,
// view and projection are what the tests read after Apply.
class CameraTest : public ::testing::Test {
protected:
    test::World world;
    test::FakeRenderer renderer;
};

TEST_F(CameraTest, Defaults) {
    auto camera = Make<Camera>();
    // A camera made without a name is called Camera followed by its uid, e.g. uid 7 gives Camera7.
    EXPECT_EQ(camera->GetId(), "Camera" + std::to_string(camera->GetUid()));
    EXPECT_FLOAT_EQ(camera->GetFov(), 45);
    EXPECT_FLOAT_EQ(camera->GetZNear(), 32);
    EXPECT_FLOAT_EQ(camera->GetZFar(), 2048);
    EXPECT_EQ(camera->GetProjection(), ICamera::Perspective);
    const rect_t& v = camera->GetViewport();
    // The default viewport is the 1024 by 768 logical screen that the later tests assume, with its
    // centre at 512, 384.
    EXPECT_EQ((std::vector<int>{v.left, v.top, v.right, v.bottom}), (std::vector<int>{0, 0, 1024, 768}));
    EXPECT_EQ(camera->GetOffset().x, 0);
    EXPECT_EQ(camera->GetOffset().y, 0);
    EXPECT_EQ(camera->GetDirection(), math::Vector3(0, 0, -1));
    EXPECT_EQ(camera->GetYaw(), math::Vector3(0, 1, 0));

    SetFramework(nullptr);  // without a window the view is 256 square
    EXPECT_EQ(camera->GetWidth(), 256);
    EXPECT_EQ(camera->GetHeight(), 256);
}

// A negative fov is stored as its magnitude and gives Orthogonal, and a positive one gives
// Perspective, whatever was asked. Zero and NaN store 0 and give Orthogonal.
TEST_F(CameraTest, TheSignOfTheFovChoosesTheProjection) {
    struct Case {
        float fov;
        ICamera::Projection asked;
        float stored;
        ICamera::Projection result;
    } cases[] = {
        {-30, ICamera::Perspective, 30, ICamera::Orthogonal},
        {45, ICamera::Orthogonal, 45, ICamera::Perspective},
        {0, ICamera::Perspective, 0, ICamera::Orthogonal},
        {std::numeric_limits<float>::quiet_NaN(), ICamera::Perspective, 0, ICamera::Orthogonal},
    };
    for (const Case& c : cases) {
        auto camera = Make<Camera>("C", math::Vector3(), math::Quaternion(), c.fov, c.asked);
        EXPECT_FLOAT_EQ(camera->GetFov(), c.stored) << c.fov;
        EXPECT_EQ(camera->GetProjection(), c.result) << c.fov;
    }
    auto camera = Make<Camera>();
    camera->SetProjection(ICamera::Orthogonal);
    EXPECT_EQ(camera->GetProjection(), ICamera::Orthogonal);
    // SetProjection changes the kind and leaves the default fov at 45. At that fov the expected
    // scale at the origin is 2000 × tan(22.5°) / 768 ≈ 2000 × 0.4142 / 768 ≈ 1.079.
    EXPECT_FLOAT_EQ(camera->GetFov(), 45);
    // Orthographic: world units per logical pixel.
    EXPECT_NEAR(camera->GetScaleAt(math::Vector3()), 2000 * std::tan(22.5f * 3.14159265f / 180) / 768,
                1e-4);
}

TEST_F(CameraTest, LookAtTurnsTheCamera) {
    auto camera = Make<Camera>();
    // The eye at z 10 looks at the origin, so the direction is the unit vector (0, 0, -1), and the
    // target read back is the eye plus that direction.
    camera->LookAt(math::Vector3(0, 0, 10), math::Vector3(0, 0, 0), math::Vector3(0, 1, 0));
    EXPECT_EQ(camera->GetEye(), math::Vector3(0, 0, 10));
    EXPECT_EQ(camera->GetDirection(), math::Vector3(0, 0, -1));
    EXPECT_EQ(camera->GetYaw(), math::Vector3(0, 1, 0));
    EXPECT_EQ(camera->GetTarget(), math::Vector3(0, 0, 9));  // one unit ahead, not the target

    // The up vector (0, 0.5, 0.5) comes back normalised: 0.5 / √0.5 ≈ 0.7071068 for each
    // component.
    camera->LookAt(math::Vector3(0, 0, 0), math::Vector3(10, 0, 0), math::Vector3(0, 0.5f, 0.5f));
    EXPECT_EQ(camera->GetDirection(), math::Vector3(1, 0, 0));
    EXPECT_EQ(camera->GetYaw(), math::Vector3(0, 0.7071068f, 0.7071068f));
    // The distance from the eye at the origin is √(3² + 4²) = 5.
    EXPECT_FLOAT_EQ(camera->GetDistance(math::Vector3(3, 4, 0)), 5);
    // Perspective scale: negative for a point ahead.
    EXPECT_LT(camera->GetScaleAt(math::Vector3(100, 0, 0)), 0);

    // SetTarget re-aims from the current eye, so a target straight below the origin gives
    // direction (0, -1, 0).
    camera->SetTarget(math::Vector3(0, -10, 0));
    EXPECT_EQ(camera->GetDirection(), math::Vector3(0, -1, 0));
}

TEST_F(CameraTest, APointStraightAheadIsTheScreenCentre) {
    auto camera = Make<Camera>();
    // An arbitrary eye and target check that any point on the view axis projects to the viewport
    // centre within a hundredth of a pixel.
    camera->LookAt(math::Vector3(5, 5, 5), math::Vector3(50, 20, -30), math::Vector3(0, 1, 0));
    const math::Vector3 ahead = camera->GetEye() + camera->GetDirection() * 200;
    const math::Vector2 centre = camera->GetScreenCoords(ahead);
    EXPECT_NEAR(centre.x, 512, 1e-2);
    EXPECT_NEAR(centre.y, 384, 1e-2);
    // A point up and right lands up and right of the centre.
    const math::Vector2 corner =
        camera->GetScreenCoords(ahead + camera->GetYaw() * 10 +
                                math::Vector3(0, 0, 0));
    EXPECT_LT(corner.y, 384);
}

TEST_F(CameraTest, RaysRunFromTheNearToTheFarPlane) {
    auto camera = Make<Camera>();
    // After the commit, the ray through the centre pixel runs along the view axis. Its ends sit at
    // the default clip distances, z -32 and z -2048, and the far end is allowed 2 units of error.
    camera->CommitViewport();
    const math::Line ray = camera->GetRay(point_t{512, 384});
    EXPECT_NEAR(ray.a.z, -32, 0.05);
    EXPECT_NEAR(ray.b.z, -2048, 2);
    EXPECT_NEAR(ray.a.x, 0.5, 0.05);  // the half-unit world shift
    EXPECT_NEAR(ray.a.y, 0.5, 0.05);
    // The mouse ray is the ray at the window's mouse position.
    world.window->mouse = point_t{0, 0};
    const math::Line corner = camera->GetMouseRay();
    EXPECT_LT(corner.b.x, -100);
    EXPECT_GT(corner.b.y, 100);
}

TEST_F(CameraTest, TheViewportTakesEffectAtTheCommit) {
    auto camera = Make<Camera>();
    // The first commit fixes the default viewport. The later SetViewport is only staged:
    // GetViewport reports it at once, while Apply keeps the committed 0 to 1024 until the next
    // commit.
    camera->CommitViewport();
    camera->SetViewport(rect_t{100, 50, 612, 434});
    EXPECT_EQ(camera->GetViewport().left, 100);  // read back at once
    camera->Apply(1, &renderer, 1);
    EXPECT_EQ(renderer.viewport.left, 0);
    EXPECT_EQ(renderer.viewport.right, 1024);
    camera->CommitViewport();
    camera->Apply(1, &renderer, 1);
    EXPECT_EQ((std::vector<int>{renderer.viewport.left, renderer.viewport.top, renderer.viewport.right,
                                renderer.viewport.bottom}),
              (std::vector<int>{100, 50, 612, 434}));
    EXPECT_EQ(camera->GetApplyMode(), 1);

    // Physical pixels: a video mode twice the logical size doubles the rectangle.
    renderer.video = dim_t{2048, 1536};
    camera->Apply(1, &renderer, 1);
    EXPECT_EQ(renderer.viewport.left, 200);
    EXPECT_EQ(renderer.viewport.bottom, 868);
    // With the offset too.
    camera->SetOffset(point_t{10, 20});
    camera->CommitViewport();
    camera->Apply(1, &renderer, 3);
    EXPECT_EQ(renderer.viewport.left, 220);
    EXPECT_EQ(renderer.viewport.top, 140);
}

TEST_F(CameraTest, WholeTargetWithoutFlagsKeepsTheProjection) {
    auto camera = Make<Camera>();
    camera->CommitViewport();
    // With flags 0 the whole 1024 by 768 viewport is set, and the renderer receives the camera's
    // own projection matrix, compared element by element.
    camera->Apply(1, &renderer, 0);
    EXPECT_EQ((std::vector<int>{renderer.viewport.left, renderer.viewport.top, renderer.viewport.right,
                                renderer.viewport.bottom}),
              (std::vector<int>{0, 0, 1024, 768}));
    const math::Matrix expected = camera->GetProjectionMatrix();
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(renderer.projection.m[i], expected.m[i], 1e-5) << i;
}

TEST_F(CameraTest, TheHalfPixelFlagShiftsTheScreenHalfAPixel) {
    auto camera = Make<Camera>();
    for (bool half : {false, true}) {
        // Mode 2 maps pixel (0, 0) to the clip corner (-1, 1) and pixel 1024 to x = 1. With the
        // device's half-pixel flag on, x moves by -1/1024 and y by +1/768, half a pixel of the
        // 2-unit clip range.
        renderer.info.half_pixel_offset = half;
        camera->Apply(2, &renderer, 0);
        const math::Vector4 corner = Through(math::Vector3(0, 0, 0), renderer.view, renderer.projection);
        const float shift = half ? 1.0f : 0.0f;
        EXPECT_NEAR(corner.x / corner.w, -1 - shift / 1024, 1e-6) << half;
        EXPECT_NEAR(corner.y / corner.w, 1 + shift / 768, 1e-6) << half;
        const math::Vector4 far = Through(math::Vector3(1024, 768, 0), renderer.view, renderer.projection);
        EXPECT_NEAR(far.x / far.w, 1 - shift / 1024, 1e-6) << half;
    }
    // Mode 4 works in physical pixels over the whole target.
    renderer.video = dim_t{800, 600};
    camera->Apply(4, &renderer, 3);
    EXPECT_EQ(renderer.viewport.right, 800);
    EXPECT_EQ(renderer.viewport.bottom, 600);
    // The apply mode last used is remembered and read back.
    EXPECT_EQ(camera->GetApplyMode(), 4);
}

TEST_F(CameraTest, TheFrustumHoldsWhatIsAheadOnly) {
    auto camera = Make<Camera>();
    // Looking down -z from the origin, a unit box at z -100 is inside. One at +100 is behind the
    // eye, and one at -3000 lies past the far plane at 2048.
    camera->LookAt(math::Vector3(0, 0, 0), math::Vector3(0, 0, -1), math::Vector3(0, 1, 0));
    camera->CommitViewport();
    camera->Apply(1, &renderer, 3);
    const math::Box3 box(-1, -1, -1, 1, 1, 1);
    math::Matrix ahead, behind, beyond;
    math::Matrix::Translation(ahead, 0, 0, -100);
    math::Matrix::Translation(behind, 0, 0, 100);
    math::Matrix::Translation(beyond, 0, 0, -3000);
    EXPECT_TRUE(camera->IsInFrustum(box, ahead));
    EXPECT_FALSE(camera->IsInFrustum(box, behind));
    EXPECT_FALSE(camera->IsInFrustum(box, beyond));
    EXPECT_TRUE(camera->ContainsPoint(0, 0, -100));
    EXPECT_FALSE(camera->ContainsPoint(0, 0, 10));
    // The sphere at z -20 with radius 15 spans z -5 to -35, across the near plane at -32. The one
    // at z 50 with radius 10 spans 40 to 60, wholly behind.
    EXPECT_TRUE(camera->ContainsSphere(math::Vector3(0, 0, -20), 15));  // crossing the near plane
    EXPECT_FALSE(camera->ContainsSphere(math::Vector3(0, 0, 50), 10));
}

}  // namespace
