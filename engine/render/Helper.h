// The debug-line helper: line-list surfaces over one fixed array of vertices, so a frame of
// debug drawing allocates no vertex memory.
#pragma once
#include <list>
#include "render/IHelper.h"
#include "render/Surface.h"

namespace client {

class Helper : public IHelper {
public:
    static constexpr int kVertexCount = 4096;

    Helper();

    void Line(const math::Vector3& a, const math::Vector3& b, math::Color colour,
              const math::Matrix* matrix) override;
    void Box(const math::Box3& box, math::Color colour, const math::Matrix* matrix) override;
    void Render(IRenderer* renderer) override;
    void Clear() override;

    int GetUsed() const { return used; }
    const std::list<Surface>& GetSurfaces() const { return surfaces; }

private:
    // A request the array has no room for left is dropped: the array is never overrun.
    void Queue(const math::Vector3* points, int count, math::Color colour,
               const math::Matrix* matrix);

    std::list<Surface> surfaces;
    std::list<math::Matrix> matrices;  // addresses stay put while more are added
    vertex_t vertices[kVertexCount];
    int used = 0;
};

}  // namespace client
