// The scene and its camera as the launcher and the engine see them. The math value
// types stay incomplete here: the launcher only calls OnInput.
#pragma once
#include <memory>
#include <string>
#include "IObject.h"
#include "InputCodes.h"
#include "types.h"

namespace math {
class Vector2;
class Vector3;
class Quaternion;
class Matrix;
class Box3;
class Line;
struct Light;
}  // namespace math

struct IRenderer;
struct ISurface;
struct IMaterial;
struct INavigation;

struct ICamera : IObject {
    enum Projection : int { Perspective = 0, Orthogonal = 1 };
    // Apply's modes: the scene in 3-D on the screen, the screen in 2-D logical units (y down),
    // 3-D on a target of the logical size, 2-D in physical pixels.
    enum ApplyMode { World = 1, Screen = 2, WorldOnTarget = 3, ScreenPixels = 4 };
    // Apply's part mask: keep to the camera's viewport, move by the camera's offset.
    enum ApplyMask { KeepToViewport = 1, MoveByOffset = 2 };

    virtual void LookAt(const math::Vector3& eye, const math::Vector3& target,
                        const math::Vector3& yaw) = 0;
    virtual void SetFov(float degrees) = 0;
    virtual void Apply(int mode, IRenderer* renderer, int mask) = 0;
    virtual int GetApplyMode() = 0;
    virtual math::Vector2 GetScreenCoords(const math::Vector3& point) = 0;
    virtual math::Vector3 GetEye() = 0;
    virtual math::Vector3 GetDirection() = 0;
    virtual math::Vector3 GetYaw() = 0;
    virtual float GetFov() = 0;
    virtual float GetZFar() = 0;
    virtual float GetZNear() = 0;
    virtual math::Line GetMouseRay() = 0;
    virtual math::Line GetRay(point_t point) = 0;
    virtual int GetWidth() = 0;
    virtual int GetHeight() = 0;
    virtual math::Quaternion GetOrientation() = 0;
    virtual bool IsInFrustum(const math::Box3& box, const math::Matrix& matrix) = 0;
    virtual float GetScaleAt(const math::Vector3& point) = 0;
    virtual Projection GetProjection() = 0;
    virtual void SetProjection(Projection projection) = 0;
    virtual void CommitViewport() = 0;
    virtual float GetDistance(const math::Vector3& point) = 0;
    virtual const point_t& GetOffset() = 0;
    virtual const rect_t& GetViewport() = 0;
};

struct IClientScene : IObject {
    virtual void OnInput(int code, int param) = 0;
    virtual math::Vector2 GetMouse() = 0;
    virtual std::shared_ptr<ICamera> GetCamera() = 0;
    virtual void SetCamera(std::shared_ptr<ICamera> camera) = 0;
    // The camera without a share of its ownership; good until the next SetCamera.
    virtual ICamera* PeekCamera() { return GetCamera().get(); }
    virtual bool IsPaused() = 0;
    virtual bool IsActive() = 0;
    virtual std::shared_ptr<INavigation> GetNavigation() = 0;
    virtual void SetNavigation(std::shared_ptr<INavigation> navigation) = 0;
    virtual std::string Run() = 0;
    virtual math::Light& GetLight() = 0;
    virtual void Draw(ISurface* surface, const IMaterial* override_material) = 0;
    virtual void Render(IRenderer* renderer) = 0;
    virtual void OnCommand(const std::string& text) = 0;
    virtual void DrawLoading(IRenderer* renderer) = 0;
};
