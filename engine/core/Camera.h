// The scene's eye: an entity whose position and rotation place the viewer, with a view
// frustum and the projection settings. Viewport and offset are in logical 1024 x 768 units;
// Apply converts them to the physical pixels of the video mode.
#pragma once
#include "IClientScene.h"
#include "IRenderer.h"
#include "core/Entity.h"

namespace client {

class Frustum {
public:
    struct Plane {
        float a, b, c, d;
    };
    // 0 left, 1 right, 2 bottom, 3 top, 4 far, 5 near; a point is in front when
    // a x + b y + c z + d > 0.
    Plane planes[6] = {};
    math::Matrix view_projection;
    math::Matrix inverse_view_projection;

    void Update(const math::Matrix& projection, const math::Matrix& view);
    bool ContainsPoint(float x, float y, float z) const;
    bool ContainsSphere(const math::Vector3& centre, float radius) const;
    bool ContainsBox(const math::Box3& box) const;
    bool ContainsBox(const math::Box3& box, const math::Matrix& matrix) const;
    void NormalizePlane(int index);
};

class Camera : public Entity, public Frustum, public ICamera {
public:
    Camera(const std::string& id = "Camera#", const math::Vector3& position = math::Vector3(),
           const math::Quaternion& rotation = math::Quaternion(), float fov = 45.0f,
           Projection projection = Perspective);

    void LookAt(const math::Vector3& eye, const math::Vector3& target, const math::Vector3& yaw) override;
    void SetFov(float degrees) override;
    void Apply(int mode, IRenderer* renderer, int mask) override;
    int GetApplyMode() override { return apply_mode; }
    math::Vector2 GetScreenCoords(const math::Vector3& point) override;
    math::Vector3 GetEye() override { return GetPosition(); }
    math::Vector3 GetDirection() override;
    math::Vector3 GetYaw() override;
    float GetFov() override { return fov; }
    float GetZFar() override { return zfar; }
    float GetZNear() override { return znear; }
    math::Line GetMouseRay() override;
    math::Line GetRay(point_t point) override;
    int GetWidth() override;
    int GetHeight() override;
    math::Quaternion GetOrientation() override { return GetRotation(); }
    bool IsInFrustum(const math::Box3& box, const math::Matrix& matrix) override;
    float GetScaleAt(const math::Vector3& point) override;
    Projection GetProjection() override { return projection; }
    void SetProjection(Projection value) override { projection = value; }
    void CommitViewport() override;
    float GetDistance(const math::Vector3& point) override;
    const point_t& GetOffset() override { return offset; }
    const rect_t& GetViewport() override { return viewport; }

    void SetZNear(float value) { znear = value; }
    void SetZFar(float value) { zfar = value; }
    void SetViewport(const rect_t& value) { viewport = value; }
    void SetOffset(const point_t& value) { offset = value; }
    const rect_t& GetActiveViewport() const { return active_viewport; }
    math::Vector3 GetTarget();
    void SetTarget(const math::Vector3& target);

    // The projection without the aspect correction, and the view with or without the
    // half-unit world shift.
    math::Matrix GetProjectionMatrix();
    math::Matrix GetViewMatrix(bool shifted);

private:
    // Everything the screen mapping depends on. The derived values below are kept with the
    // inputs they came from and reused while those inputs are the same bit for bit, so a
    // reused value is exactly what computing it again would give, however the camera or the
    // window changed in between (a sprite update asks for them once per sprite).
    struct ScreenKey {
        math::Vector3 eye;
        math::Quaternion rotation;
        float fov, znear, zfar;
        int projection, width, height;
    };
    struct AxesKey {
        math::Quaternion rotation;
    };
    static_assert(sizeof(ScreenKey) == 13 * 4 && sizeof(AxesKey) == 4 * 4, "keys compared byte by byte");

    math::Vector3 Unproject(point_t point, float depth);
    dim_t TargetSize();
    const math::Matrix& ScreenMatrix(const ScreenKey& key);
    void RefreshAxes();

    float znear = 32.0f;
    float zfar = 2048.0f;
    float fov = 45.0f;
    Projection projection = Perspective;
    int apply_mode = 0;
    rect_t viewport = {0, 0, 0, 0};
    rect_t active_viewport = {0, 0, 0, 0};
    point_t offset = {0, 0};
    point_t active_offset = {0, 0};

    bool screen_cached = false;
    ScreenKey screen_key{};
    math::Matrix screen_matrix;  // view (unshifted) then projection
    bool axes_cached = false;
    AxesKey axes_key{};
    math::Vector3 direction, yaw;
    bool scale_cached = false;
    float scale_fov = 0, scale_tan = 0;  // tan(fov / 2) for the orthogonal scale
};

}  // namespace client
