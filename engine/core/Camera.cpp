/*
 * Turns the camera's position, rotation and projection settings into the matrices, viewport and
 * frustum planes the renderer and the picking code use. Apply is the per-frame entry point: it
 * builds the projection and view for one drawing mode, refreshes the inherited frustum in the
 * world modes, maps the committed viewport and offset from window units onto the video mode's
 * pixels and hands all three to the renderer. Unproject, GetScreenCoords and GetScaleAt go between
 * screen and world with the same projection and view. The axes, the screen matrix and the
 * orthogonal scale are cached and reused only while their inputs match bit for bit.
 */
#include "core/Camera.h"
#include <algorithm>
#include <cmath>
#include <cstdint>
#include "IWindow.h"
#include "foundation/framework.h"
#include "foundation/math/Scalar.h"

namespace client {

namespace {

constexpr float kDegreesToRadians = 3.14159265358979f / 180.0f;

// Row vectors: "a then b" is the product a b, a point passing through a first.
math::Matrix Then(const math::Matrix& a, const math::Matrix& b) {
    math::Matrix out;
    return math::Matrix::Multiply(out, b, a);
}

math::Matrix Translation(float x, float y, float z) {
    math::Matrix m;
    return math::Matrix::Translation(m, x, y, z);
}

math::Matrix Scaling(float x, float y, float z) {
    math::Matrix m;
    return math::Matrix::Scaling(m, x, y, z);
}

math::Matrix Ortho(float width, float height, float znear, float zfar) {
    math::Matrix m;
    return math::Matrix::Ortho(m, width, height, znear, zfar);
}

// Read for its size alone, many times a frame.
IWindow* Window() {
    IClientFramework* framework = GetFramework();
    return framework ? framework->PeekWindow() : nullptr;
}

// The matrix that maps the whole target onto the rectangle r: with the device viewport set to
// r, the picture keeps the layout of the whole target and r cuts a window out of it.
math::Matrix ViewportMatrix(const rect_t& target, const rect_t& r) {
    // Worked example: target {0, 0, 1024, 768} and r {0, 0, 512, 384} give a = 1024, b = 512, c =
    // 768, d = 384, so both scales are 2. When r equals a target whose left and top are 0, the
    // matrix is the identity.
    const float a = static_cast<float>(target.right), c = static_cast<float>(target.bottom);
    // In 64 bits: a script's rectangle may span more than the int range.
    const float b = static_cast<float>(std::int64_t{r.right} - r.left);
    const float d = static_cast<float>(std::int64_t{r.bottom} - r.top);
    math::Matrix x;
    x(0, 0) = a / b;
    x(1, 1) = c / d;
    x(2, 2) = 1;
    x(3, 3) = 1;
    // With the example above, x(3,0) = (0 - 512 + 1024) / 512 = 1 and x(3,1) = -(768 + 0 - 384) /
    // 384 = -1. Clip x in [-1, 1] then maps to [-1, 3], so the smaller viewport shows the target's
    // left half.
    x(3, 0) = (2 * static_cast<float>(std::int64_t{target.left} - r.left) - b + a) / b;
    x(3, 1) = -(c + 2 * static_cast<float>(std::int64_t{target.top} - r.top) - d) / d;
    return x;
}

// A viewport a script gives may lie anywhere in the int range, and scaled to the video mode
// beyond it: the screen's rectangle stops at the range's ends (the renderer refuses it then).
int Trunc(float v) { return math::SaturatedInt(v); }

}  // namespace

// --- frustum -------------------------------------------------------------------------------------

void Frustum::Update(const math::Matrix& projection, const math::Matrix& view) {
    // The inverse is kept alongside for callers that map clip space back to the world.
    view_projection = Then(view, projection);
    math::Matrix::Invert(inverse_view_projection, view_projection);
    const math::Matrix& m = view_projection;
    auto column = [&m](int k) { return math::Vector4(m(0, k), m(1, k), m(2, k), m(3, k)); };
    const math::Vector4 c0 = column(0), c1 = column(1), c2 = column(2), c3 = column(3);
    // Each plane comes from the fourth column plus or minus another one, in the order given in the
    // header: left, right, bottom, top, far, near.
    const math::Vector4 sides[6] = {c3 + c0, c3 - c0, c3 + c1, c3 - c1, c3 - c2, c3 + c2};
    for (int i = 0; i < 6; ++i) {
        planes[i] = Plane{sides[i].x, sides[i].y, sides[i].z, sides[i].w};
        NormalizePlane(i);
    }
}

void Frustum::NormalizePlane(int index) {
    Plane& p = planes[index];
    // Dividing by the normal's length makes a x + b y + c z + d a signed distance. ContainsSphere
    // needs this to compare the value with the radius.
    const float length = std::sqrt(p.a * p.a + p.b * p.b + p.c * p.c);
    p.a /= length;
    p.b /= length;
    p.c /= length;
    p.d /= length;
}

bool Frustum::ContainsPoint(float x, float y, float z) const {
    // Written as !(value > 0), a point lying exactly on a plane, or a NaN coordinate, counts as
    // outside.
    for (const Plane& p : planes)
        if (!(p.a * x + p.b * y + p.c * z + p.d > 0))
            return false;
    return true;
}

bool Frustum::ContainsSphere(const math::Vector3& centre, float radius) const {
    // A sphere is rejected only when its centre lies more than radius behind some plane. A sphere
    // near a frustum corner may be reported inside.
    for (const Plane& p : planes)
        if (p.a * centre.x + p.b * centre.y + p.c * centre.z + p.d <= -radius)
            return false;
    return true;
}

bool Frustum::ContainsBox(const math::Box3& box) const { return ContainsBox(box, math::Matrix()); }

bool Frustum::ContainsBox(const math::Box3& box, const math::Matrix& matrix) const {
    math::Vector3 corners[8];
    // Bits 0, 1 and 2 of i pick max or min for x, y and z. For example i = 5 gives (max.x, min.y,
    // max.z).
    for (int i = 0; i < 8; ++i) {
        math::Vector3 corner((i & 1) ? box.max.x : box.min.x, (i & 2) ? box.max.y : box.min.y,
                             (i & 4) ? box.max.z : box.min.z);
        math::Vector3::Multiply(corners[i], corner, matrix);
    }
    // Outside only when all eight corners lie behind one plane.
    for (const Plane& p : planes) {
        // This test is conservative: a box outside the frustum but not wholly behind any single
        // plane still counts as inside.
        bool any_in_front = false;
        for (const math::Vector3& v : corners)
            if (p.a * v.x + p.b * v.y + p.c * v.z + p.d > 0) {
                any_in_front = true;
                break;
            }
        if (!any_in_front)
            return false;
    }
    return true;
}

// --- camera --------------------------------------------------------------------------------------

Camera::Camera(const std::string& id, const math::Vector3& position, const math::Quaternion& rotation,
               float fov_, Projection projection_)
    : Entity(id, position, rotation, math::Vector3(1, 1, 1), math::Color()),
      projection(projection_) {
    // The viewport starts as the whole window, measured when the camera is built. It is GetWidth
    // and GetHeight, so 256 x 256 without a window.
    viewport = rect_t{0, 0, GetWidth(), GetHeight()};
    // SetFov replaces the projection given to the constructor: a positive fov gives Perspective,
    // and zero or a negative fov gives Orthogonal.
    SetFov(fov_);
}

void Camera::SetFov(float degrees) {
    // A NaN angle would poison every projection: it counts as 0, the flat orthographic view.
    if (std::isnan(degrees))
        degrees = 0;
    // A negative angle keeps its size. For example, -30 stores fov 30 and selects Orthogonal.
    fov = std::fabs(degrees);
    projection = degrees > 0 ? Perspective : Orthogonal;
}

void Camera::LookAt(const math::Vector3& eye, const math::Vector3& target, const math::Vector3& yaw) {
    SetPosition(eye);
    math::Vector3 z, x, y;
    // z points from the target back to the eye, so the camera looks along -z. x and y complete the
    // basis from the yaw, and the three become the rows of the rotation.
    math::Vector3::Normalize(z, eye - target);
    math::Vector3::Cross(x, yaw, z);
    math::Vector3::Normalize(x, x);
    math::Vector3::Cross(y, z, x);
    SetRotation(math::Quaternion(math::Matrix(x, y, z, math::Vector3())));
}

void Camera::RefreshAxes() {
    const AxesKey key{GetRotation()};
    // The axes are reused only while the rotation's bits are unchanged, so a cached value equals a
    // fresh one.
    if (axes_cached && math::SameBits(key, axes_key))
        return;
    const math::Matrix rotation(key.rotation);
    // The forward direction is -z rotated, which matches the basis LookAt builds.
    math::Vector3::Multiply(direction, math::Vector3(0, 0, -1), rotation);
    math::Vector3::Multiply(yaw, math::Vector3(0, 1, 0), rotation);
    axes_key = key;
    axes_cached = true;
}

math::Vector3 Camera::GetDirection() {
    RefreshAxes();
    return direction;
}

math::Vector3 Camera::GetYaw() {
    RefreshAxes();
    return yaw;
}

math::Vector3 Camera::GetTarget() { return GetEye() + GetDirection(); }

void Camera::SetTarget(const math::Vector3& target) { LookAt(GetEye(), target, GetYaw()); }

int Camera::GetWidth() {
    IWindow* window = Window();
    // Without a window, sizes fall back to 256 x 256 so that the aspect ratio and divisions stay
    // finite.
    return window ? window->size().width : 256;
}

int Camera::GetHeight() {
    IWindow* window = Window();
    return window ? window->size().height : 256;
}

dim_t Camera::TargetSize() {
    IWindow* window = Window();
    return window ? window->size() : dim_t{256, 256};
}

float Camera::GetDistance(const math::Vector3& point) {
    return math::Vector3::Length(point - GetEye());
}

void Camera::CommitViewport() {
    active_viewport = viewport;
    active_offset = offset;
}

math::Matrix Camera::GetProjectionMatrix() {
    const float w = static_cast<float>(GetWidth()), h = static_cast<float>(GetHeight());
    math::Matrix p;
    if (projection == Perspective) {
        math::Matrix::Perspective(p, fov, w / h, znear, zfar);
    } else {
        // As tall as the perspective view of the same angle at distance 1000.
        const float height = 2 * 1000 * std::tan(fov * kDegreesToRadians / 2);
        // z is negated before the orthographic mapping.
        p = Then(Scaling(1, 1, -1), Ortho(height * w / h, height, znear, zfar));
    }
    return p;
}

math::Matrix Camera::GetViewMatrix(bool shifted) {
    const math::Vector3 eye = GetEye();
    math::Matrix view;
    math::Matrix::LookAt(view, eye, eye + GetDirection(), GetYaw());
    // The half-unit translation comes before the view, so it shifts world coordinates rather than
    // camera coordinates.
    return shifted ? Then(Translation(-0.5f, -0.5f, 0), view) : view;
}

void Camera::Apply(int mode, IRenderer* renderer, int mask) {
    const dim_t video = renderer->GetVideoMode();
    const float vw = static_cast<float>(video.width), vh = static_cast<float>(video.height);
    const float w = static_cast<float>(GetWidth()), h = static_cast<float>(GetHeight());
    // For example, a 1920 x 1080 video mode over a 1024 x 768 window gives kx = 1.875 and ky =
    // 1.40625.
    const float kx = vw / w, ky = vh / h;
    const float aspect = w / h, video_aspect = vw / vh;
    const RendererInfo* info = renderer->GetInfo();
    // The half-pixel shift is applied only when the renderer reports half_pixel_offset. It is used
    // in the two screen modes.
    const float half = info && info->half_pixel_offset ? 0.5f : 0.0f;

    math::Matrix p, v;
    rect_t port = {0, 0, 0, 0};
    bool whole_target = false;
    switch (mode) {
    case World:
        // The world picture is stretched by aspect / video_aspect so that it keeps its proportions
        // in a video mode of another shape.
        p = Then(Scaling(aspect / video_aspect, 1, 1), GetProjectionMatrix());
        v = GetViewMatrix(true);
        Update(p, v);
        break;
    case Screen:
        p = Ortho(w, h, 0, 1);
        // This is an orthographic mapping in window units with y pointing down and the origin at
        // the top left. The viewport mask below still applies.
        v = Then(Translation(-w / 2 - half, -h / 2 - half, 0), Scaling(aspect / video_aspect, -1, 1));
        break;
    case WorldOnTarget:
        p = GetProjectionMatrix();
        v = GetViewMatrix(true);
        Update(p, v);
        // The port is the window size in window units, not the video mode's size, and the mask is
        // ignored.
        port = rect_t{0, 0, Trunc(w), Trunc(h)};
        whole_target = true;
        break;
    case ScreenPixels:
        // The port covers the physical pixels of the whole video mode, with y pointing down, and
        // the mask is ignored.
        p = Ortho(vw, vh, 0, 1);
        v = Then(Translation(-vw / 2 - half, -vh / 2 - half, 0), Scaling(1, -1, 1));
        port = rect_t{0, 0, video.width, video.height};
        whole_target = true;
        break;
    // Any other mode keeps default-constructed matrices and only sets the viewport from the mask.
    default:
        break;
    }

    if (!whole_target) {
        // The committed viewport is scaled to video pixels. Trunc saturates values beyond the int
        // range.
        const rect_t a = {Trunc(active_viewport.left * kx), Trunc(active_viewport.top * ky),
                          Trunc(active_viewport.right * kx), Trunc(active_viewport.bottom * ky)};
        const rect_t b = {0, 0, Trunc(w * kx), Trunc(h * ky)};
        const bool keep = mask & KeepToViewport, move = mask & MoveByOffset;
        if (keep && move) {
            p = Then(p, ViewportMatrix(b, a));
            // The port is the viewport moved by the committed offset. The sums are done in 64 bits
            // so that they cannot overflow an int before scaling.
            port = rect_t{Trunc((std::int64_t{active_viewport.left} + active_offset.x) * kx),
                          Trunc((std::int64_t{active_viewport.top} + active_offset.y) * ky),
                          Trunc((std::int64_t{active_viewport.right} + active_offset.x) * kx),
                          Trunc((std::int64_t{active_viewport.bottom} + active_offset.y) * ky)};
        } else if (keep) {
            p = Then(p, ViewportMatrix(b, a));
            port = a;
        } else if (move) {
            // This branch reads offset, not active_offset. Example: offset.x = -100 with kx = 1
            // gives d.left = 100 and a port running from 0 to w - 100, so the picture moves 100
            // left and its cut-off part is dropped.
            const float mx = static_cast<float>(std::max<std::int64_t>(0, -std::int64_t{offset.x}));
            const float my = static_cast<float>(std::max<std::int64_t>(0, -std::int64_t{offset.y}));
            const rect_t d = {Trunc(mx * kx), Trunc(my * ky), Trunc(w * kx), Trunc(h * ky)};
            p = Then(p, ViewportMatrix(b, d));
            port = rect_t{Trunc(d.left + offset.x * kx), Trunc(d.top + offset.y * ky),
                          Trunc(d.right + offset.x * kx), Trunc(Trunc(h * ky) + offset.y * ky)};
        } else {
            // With neither flag set, the mapping is the identity and the port is the whole video
            // mode.
            p = Then(p, ViewportMatrix(b, b));
            port = b;
        }
    }
    renderer->SetViewport(port);
    renderer->SetTransform(IRenderer::TransformProjection, p.m);
    renderer->SetTransform(IRenderer::TransformView, v.m);
    // Recorded so that GetApplyMode reports the last mode applied.
    apply_mode = mode;
}

math::Vector3 Camera::Unproject(point_t point, float depth) {
    math::Matrix inverse;
    math::Matrix::Invert(inverse, Then(GetViewMatrix(true), GetProjectionMatrix()));
    const float w = static_cast<float>(GetWidth()), h = static_cast<float>(GetHeight());
    // Window point to clip space, relative to the committed offset with y pointing up. For
    // example, (w/2, h/2) with no offset gives (0, 0). A depth of 0 and a depth of 1 give the
    // ray's two ends.
    const math::Vector3 normalised(2 * static_cast<float>(std::int64_t{point.x} - active_offset.x) / w - 1,
                                   1 - 2 * static_cast<float>(std::int64_t{point.y} - active_offset.y) / h, depth);
    math::Vector3 out;
    return math::Vector3::Multiply(out, normalised, inverse);
}

math::Line Camera::GetRay(point_t point) { return math::Line(Unproject(point, 0), Unproject(point, 1)); }

math::Line Camera::GetMouseRay() {
    IWindow* window = Window();
    // Without a window the ray goes through point (0, 0).
    return GetRay(window ? window->GetMouse() : point_t{0, 0});
}

const math::Matrix& Camera::ScreenMatrix(const ScreenKey& key) {
    // The matrix is rebuilt only when some byte of the key differs. The static_assert in the
    // header keeps the key free of padding.
    if (!screen_cached || !math::SameBits(key, screen_key)) {
        screen_matrix = Then(GetViewMatrix(false), GetProjectionMatrix());
        screen_key = key;
        screen_cached = true;
    }
    return screen_matrix;
}

math::Vector2 Camera::GetScreenCoords(const math::Vector3& point) {
    const dim_t size = TargetSize();
    const ScreenKey key{GetEye(), GetRotation(), fov, znear, zfar, projection, size.width, size.height};
    math::Vector4 v(point.x, point.y, point.z, 1);
    math::Vector4::Multiply(v, v, ScreenMatrix(key));
    // After the perspective divide, clip [-1, 1] maps onto [0, size] with y flipped. For example,
    // x = y = 0 gives the target's centre.
    const float x = v.x / v.w, y = v.y / v.w;
    return math::Vector2(0.5f * (1 + x) * static_cast<float>(size.width),
                         0.5f * (1 - y) * static_cast<float>(size.height));
}

bool Camera::IsInFrustum(const math::Box3& box, const math::Matrix& matrix) {
    return ContainsBox(box, matrix);
}

float Camera::GetScaleAt(const math::Vector3& point) {
    if (projection == Orthogonal) {
        // The tangent is recomputed only when fov changes bit for bit.
        if (!scale_cached || !math::SameBits(fov, scale_fov)) {
            scale_tan = std::tan(fov * kDegreesToRadians / 2);
            scale_fov = fov;
            scale_cached = true;
        }
        // This gives world units per target pixel, the same everywhere in the view. For example,
        // fov 45 and height 768 give 828.4 / 768 ≈ 1.079.
        return 2 * 1000 * scale_tan / static_cast<float>(GetHeight());
    }
    // The point's offset from the eye is projected onto the view direction and then divided by
    // cos(fov). The window size plays no part here.
    return math::Vector3::Dot(GetEye() - point, GetDirection()) / std::cos(fov * kDegreesToRadians);
}

}  // namespace client
