// The static mesh entity: light-mapped level geometry and props from a static mesh file,
// culled per geometry and then per mesh instance, one surface per visible instance (the
// instance matrix carries the placement; no vertex is copied or moved per frame), and picked
// to the nearest triangle.
#pragma once
#include <memory>
#include <string>
#include "core/Entity.h"
#include "render/StaticMeshFile.h"

namespace client {

class StaticMesh : public Entity {
public:
    // A source the file system doesn't know leaves the mesh empty without a message; a damaged
    // one is logged and leaves it empty too.
    StaticMesh(const std::string& id, const math::Vector3& position, const math::Quaternion& rotation,
               const math::Vector3& scale, const math::Color& colour, const std::string& source);
    ~StaticMesh() override;

    // The file's bounds in the entity's local space; the zero box without a file.
    const math::Box3& GetBoundingBox() override;

    // Loads without an existence check: a missing file throws "File not found " + name.
    void SetSource(const std::string& name);
    std::string GetSource() const;
    const std::shared_ptr<io::StaticMeshFile>& GetFile() const { return file; }

    void Render(IClientScene* scene);
    bool Intersect(const math::Line& segment);

private:
    std::shared_ptr<io::StaticMeshFile> file;
    math::Box3 no_bounds;
};

}  // namespace client
