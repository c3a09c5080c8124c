/*
 * Draws and picks a static mesh entity loaded from a static mesh file. The constructor installs
 * the render and intersect hooks and loads the source only when the file system knows it. Render
 * culls each geometry and then each mesh instance against the current camera. It hands the scene
 * one Surface per visible instance, pointing straight at the mesh's vertex and index arrays.
 * Intersect narrows the search by file, geometry and instance bounds, then shortens the segment at
 * each triangle hit, so later hits must lie nearer.
 */
#include "render/StaticMesh.h"
#include <cmath>
#include <limits>
#include <stdexcept>
#include "IFileSystem.h"
#include "LogLevel.h"
#include "foundation/framework.h"
#include "render/Surface.h"

namespace client {

namespace {

// Null when there is no framework, scene or camera; Visible then passes every box.
std::shared_ptr<ICamera> CurrentCamera() {
    IClientFramework* framework = GetFramework();
    std::shared_ptr<IClientScene> scene = framework ? framework->GetScene() : nullptr;
    return scene ? scene->GetCamera() : nullptr;
}

// A box reaching the ends of the float range (a mesh without material, or one whose material
// asks for no box) covers everything: its moved corners would overflow to not-a-number,
// which the frustum test reads as outside.
bool Unbounded(const math::Box3& box) {
    const float top = std::numeric_limits<float>::max();
    // Uses !(x < top), so infinities, not-a-number and exactly max all count as unbounded. The
    // inverted empty box of a mesh without bounds, with its min at +max, is therefore unbounded.
    for (int i = 0; i < 3; ++i)
        if (!(std::fabs(box.min[i]) < top) || !(std::fabs(box.max[i]) < top))
            return true;
    return false;
}

bool Visible(ICamera* camera, const math::Box3& box, const math::Matrix& matrix) {
    return !camera || Unbounded(box) || camera->IsInFrustum(box, matrix);
}

}  // namespace

StaticMesh::StaticMesh(const std::string& id, const math::Vector3& position, const math::Quaternion& rotation,
                       const math::Vector3& scale, const math::Color& colour, const std::string& source)
    : Entity(id, position, rotation, scale, colour) {
    // Both hooks capture the raw this pointer.
    render_hook = [this](IClientScene* scene) { Render(scene); };
    intersect_hook = [this](const math::Line& segment) { return Intersect(segment); };
    IClientFramework* framework = GetFramework();
    std::shared_ptr<IFileSystem> files = framework ? framework->GetFileSystem() : nullptr;
    if (!files || !files->CheckFile(source))
        return;
    // framework is non-null here because the file system came from it. A throw resets the file, so
    // the mesh draws and picks nothing.
    try {
        SetSource(source);
    } catch (const std::runtime_error& error) {
        file.reset();
        framework->Log(LogLevel::Error, "%s", error.what());
    }
}

StaticMesh::~StaticMesh() { file.reset(); }

const math::Box3& StaticMesh::GetBoundingBox() { return file ? file->bounds : no_bounds; }

void StaticMesh::SetSource(const std::string& name) {
    std::shared_ptr<io::StaticMeshFile> loaded = io::LoadStaticMeshFile(name);
    file = loaded;
}

std::string StaticMesh::GetSource() const { return file ? file->GetName() : std::string(); }

void StaticMesh::Render(IClientScene* scene) {
    if (!file || !scene)
        return;
    std::shared_ptr<ICamera> camera = CurrentCamera();
    const math::Matrix& world = GetWorldMatrix();
    for (const io::StaticMeshFile::Geometry& geometry : file->geometries) {
        if (!Visible(camera.get(), geometry.bounds, world))
            continue;
        for (const io::StaticMeshFile::Mesh& mesh : geometry.meshes) {
            // Skipped meshes include those whose triangles are all out of range; front() below
            // needs at least one triangle.
            if (mesh.vertices.empty() || mesh.triangles.empty())
                continue;
            for (const math::Matrix& m : mesh.matrices) {
                const math::Matrix instance = world * m;  // m first, then the entity's world
                if (!Visible(camera.get(), mesh.bounds, instance))
                    continue;
                // The surface and the instance matrix are locals rebuilt for each instance, and
                // the pointers passed to Draw refer to them.
                Surface surface;
                surface.material = mesh.material;
                surface.lightmap = mesh.lightmap;
                surface.vertices = const_cast<vertex_t*>(mesh.vertices.data());
                surface.vertex_count = static_cast<int>(mesh.vertices.size());
                // Treats the triangles as one contiguous run of three indices each, so the count
                // is 3 per triangle.
                surface.indices = mesh.triangles.front().index;
                surface.index_count = 3 * static_cast<int>(mesh.triangles.size());
                surface.world = &instance;
                scene->Draw(&surface, nullptr);
            }
        }
    }
}

bool StaticMesh::Intersect(const math::Line& segment) {
    // An early rejection uses the whole file's bounds before any geometry is visited.
    if (!file || !math::Intersects(segment, file->bounds, nullptr))
        return false;
    // s is shortened to each hit, so later bound tests and triangle tests accept only nearer
    // points.
    math::Line s = segment;
    bool result = false;
    for (const io::StaticMeshFile::Geometry& geometry : file->geometries) {
        if (!math::Intersects(s, geometry.bounds, nullptr))
            continue;
        for (const io::StaticMeshFile::Mesh& mesh : geometry.meshes) {
            for (const math::Matrix& m : mesh.matrices) {
                // The instance's triangles meet the segment in the instance's own space; a hit
                // is carried back by m, so the nearest one wins whatever the placement.
                math::Matrix inverse;
                math::Matrix::Invert(inverse, m);
                math::Line local = s * inverse;
                if (!math::Intersects(local, mesh.bounds, nullptr))
                    continue;
                for (const io::StaticMeshFile::Triangle& t : mesh.triangles) {
                    const vertex_t& a = mesh.vertices[t.index[0]];
                    const vertex_t& b = mesh.vertices[t.index[1]];
                    const vertex_t& c = mesh.vertices[t.index[2]];
                    const math::Triangle triangle(FromFloat3(a.position), FromFloat3(b.position), FromFloat3(c.position));
                    math::Vector3 hit;
                    if (math::Intersects(local, triangle, &hit)) {
                        // Shortens the local segment too, so the remaining triangles of this
                        // instance must be nearer; hit_point ends as the nearest hit found.
                        local.b = hit;
                        s.b = hit * m;
                        hit_point = s.b;
                        result = true;
                    }
                }
            }
        }
    }
    return result;
}

}  // namespace client
