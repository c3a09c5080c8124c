// The entity of a skinned model. Its file's bones become child entities; an animation graph
// bound through ISkeleton drives them (with the animation's own bones merged in by name hash),
// and every frame the model copies the graph's poses into them, then applies per-bone
// overrides and the spine look-at, and rebuilds the bone palette its mesh surfaces skin with.
//
// Watch: the palette has 64 slots, so bones past 64 are never skinned; a graph the model lets
// go of is unbound when it is still bound to this model, so no node keeps pointing at it.
#pragma once
#include <boost/python/object_fwd.hpp>
#include <map>
#include <memory>
#include <string>
#include <vector>
#include "IMaterial.h"
#include "core/Entity.h"
#include "motion/IAnimation.h"
#include "render/ModelFile.h"
#include "render/Skeleton.h"
#include "vertex.h"

namespace client {

class Model;

// A bone entity of a model. While it hangs in its model's skeleton (below the model or another
// such bone, without a flag that drops a part of its parent's transform) the model computes
// its matrices with all the others in one parent-first pass over the joints, for the palette
// each frame, and writes them into the bones only when something asks for one. Its position,
// rotation and scale stay its own fields, written by the model as the animation poses them.
class Bone : public Entity {
public:
    explicit Bone(Model* model);

    const math::Matrix& GetWorldMatrix() override;
    const math::Matrix& GetLocalMatrix() override;
    void AddChild(std::shared_ptr<Entity> child) override;
    void SetParent(Entity* parent) override;

    // The model whose skeleton the bone belongs to; null once the model is gone.
    Model* GetModel() const { return model; }
    // The bone's place in its model's joint arrays; -1 while it takes its transform the
    // ordinary way.
    int GetJoint() const { return joint; }

protected:
    void UpdateOwnTransform() override;
    bool ApplyFlag(std::uint32_t mask, bool value) override;

private:
    friend class Model;
    // The pose as the model writes it each frame: no invalidation, the model's pass reads it.
    void Pose(const bone_pose_t& pose) {
        position = pose.position;
        rotation = pose.rotation;
        scale = pose.scale;
    }
    void PosePosition(const math::Vector3& v) { position = v; }
    void PrefetchPose() const {
        PrefetchBytes<true>(&position, sizeof position + sizeof rotation + sizeof scale);
    }
    // The local matrix from the fields, as the ordinary transform walk builds it.
    void ComposeLocal(math::Matrix& out) const;
    // Brings the matrices up to the model's arrays; false when the bone is no joint.
    bool Sync();
    // The model lets go of the bone: from now on it is an ordinary entity.
    void Release();

    Model* model;
    int joint = -1;
};

class Model : public Entity, public ISkeleton {
public:
    enum AnimationFlags : int { RandomFrame = 1, ForceStart = 2 };
    static const int kPaletteSize = io::ModelFile::kMaxBones;
    // Degrees to radians as the look-at has always measured its cone (3.14 / 180).
    static constexpr double kLookAtDegrees = 0.017444444444444446;

    struct SpineBone {
        math::Quaternion base, current, start;
        std::shared_ptr<Entity> bone;
    };

    // An empty source makes a model without bones or meshes; a missing file throws
    // "File not found " + source. A sequence names an animation file to play at once.
    Model(const std::string& id, const math::Vector3& position, const math::Quaternion& rotation,
          const math::Vector3& scale, math::Color colour, const std::string& source,
          const std::string& sequence, std::shared_ptr<const IMaterial> material, int team);
    ~Model() override;

    const math::Box3& GetBoundingBox() override { return bbox; }
    // The walks' look-ahead: the model's fields the hook reads, and for the update the
    // skeleton's records and the fields of the bones the animation poses.
    void PrefetchAdded(Walk walk) const override;

    // --- ISkeleton -------------------------------------------------------------------------------
    int GetBoneIndex(const std::string& name) override;
    int AddBone(const bone_t& bone) override;
    int MergeBone(const bone_t& bone) override;
    float& GetParameter(const std::string& group, const std::string& name) override;

    // --- animation -------------------------------------------------------------------------------
    void SetAnimation(std::shared_ptr<IAnimation> animation);
    const std::shared_ptr<IAnimation>& GetAnimation() const { return animation; }
    // The update hook: the frame time.
    void Update(float dt);
    void OnParameterChanged();
    // Poses the bones from the graph; false without a graph.
    bool Animate(float dt);
    // The bone palette from the own bones' world matrices.
    void FillSurfaces();

    // --- look-at and overrides -------------------------------------------------------------------
    // A Python sequence of bone ids; anything else prints the Python error and leaves the
    // spine empty.
    void SetSpine(const boost::python::object& names);
    void SetSpine(const std::vector<std::string>& names);
    void SpineLookAt(std::shared_ptr<Entity> target, float angle = 90,
                     const math::Vector3& offset = math::Vector3());
    void OverrideBoneRotation(const std::string& id, const math::Quaternion& rotation);
    void OverrideBonePosition(const std::string& id, const math::Vector3& position);
    void RemoveOverridenBoneRotation(const std::string& id);
    void RemoveOverridenBonePosition(const std::string& id);

    // --- drawing and picking ---------------------------------------------------------------------
    // The render hook: one surface per mesh with the palette and the colour, camera and light
    // constants, then the shadow pass, then the playing graph's props.
    void Render(IClientScene* scene);
    // The planar projection of a model's shadows onto the plane z = -offset (identity unlit).
    static math::Matrix ComputeShadowMatrix(const Model& m);
    // The intersect hook: the box, then (without coarse picking) the meshes.
    bool Intersect(const math::Line& segment);
    // Every triangle of every mesh, posed by the current palette; the last hit is written.
    virtual bool IntersectMeshes(const math::Line& segment, math::Vector3* hit);
    // A bind-pose vertex posed by the palette as the skinning shader poses it: up to three
    // bones, the second and third only while the weight before them is above 0.
    math::Vector3 PoseVertex(const vertex_t& v) const;

    // --- meshes (indices count mesh surfaces; out-of-range indices change nothing) ---------------
    // Once only: the meshes of another file appended as shadow-capable surfaces.
    void SetShadowMesh(const std::string& source);
    // Surface index shows mesh other of the file source; false when either is out of range.
    bool SwitchMesh(const std::string& source, int index, int other);
    // New surfaces from another file (none when source is empty); the bones stay.
    void ReplaceModel(const std::string& source);
    void SetBoundingBox(const math::Box3& box);

    // --- hooks -----------------------------------------------------------------------------------
    void DrawDebug(IHelper* helper);
    void OnColorChanged();

    const std::vector<std::shared_ptr<Entity>>& GetBones() const { return bones; }
    const std::vector<std::shared_ptr<Entity>>& GetAnimatedBones() const { return animated_bones; }
    const std::shared_ptr<io::ModelFile>& GetFile() const { return file; }

    bool ready = false;
    math::Matrix palette[kPaletteSize];
    std::map<std::string, math::Quaternion> rotation_overrides;
    std::map<std::string, math::Vector3> position_overrides;
    std::shared_ptr<Entity> lookat_target;
    float lookat_angle = 90;
    float lookat_weight = 0;
    float lookat_blend = 0;
    bool in_sight = false;
    bool lookat_active = false;
    math::Vector3 lookat_offset;
    Event LostSight, GotSight, EmotionChanged;

    int TraverseScript(visitproc visit, void* arg) override {
        for (Event* event : {&LostSight, &GotSight, &EmotionChanged})
            if (const int result = event->Traverse(visit, arg))
                return result;
        return Entity::TraverseScript(visit, arg);
    }
    void ClearScript() override {
        for (Event* event : {&LostSight, &GotSight, &EmotionChanged})
            event->ReleaseHandlers();
        Entity::ClearScript();
    }
    bool hack_every_frame = false;
    bool hack_overinterface = false;
    // Other models are held weakly: a script may let go of them while this one lives on (a
    // model that is gone counts as none).
    std::weak_ptr<Model> shadow_at_feet;
    std::weak_ptr<Model> host;
    // The weak form of a model (none for none, or for one nothing owns). It follows the C++
    // side: a weak form of a script's share would lapse as soon as that share went.
    static std::weak_ptr<Model> Weakly(Model* m) {
        return m ? std::static_pointer_cast<Model>(m->weak_from_this().lock()) : nullptr;
    }
    float hack_z = 0;
    math::Color overlay{0x00FFFFFF};
    bool castshadow = false;
    std::shared_ptr<const IMaterial> shadowmaterial;
    float shadowoffset = 0;
    std::shared_ptr<io::ModelFile> shadow_file;

protected:
    std::vector<std::shared_ptr<Entity>> bones;
    std::vector<std::shared_ptr<Entity>> animated_bones;
    std::shared_ptr<IAnimation> animation;

public:
    std::vector<io::ModelFile::MeshBuffer> surfaces;

protected:
    std::shared_ptr<io::ModelFile> file;
    // The files whose meshes SwitchMesh put on surfaces: a surface never outlives its mesh.
    std::vector<std::shared_ptr<io::ModelFile>> switched_files;

public:
    math::Box3 bbox;
    std::vector<SpineBone> spine;
    float time = 0;
    std::string emotion;
    bool coarse_picking = false;

private:
    friend class Bone;
    std::shared_ptr<Entity> MakeBone(const bone_t& bone);
    void ReleaseAnimation();
    void LookAtSpine(float dt);
    // The joints again from the bones as they hang now.
    void RebuildJoints();
    // The one pass over the joints, parents first: local matrices from the bones' fields,
    // world matrices from the parents' (in a scratch array: nothing of it stays in the model).
    // With write_bones every joint bone takes its matrices and counts as clean; with
    // fill_palette the joints' palette slots are filled on the way.
    void PoseJoints(bool write_bones, bool fill_palette);

    // The skeleton in parent-first order: own bones, then the bones the animation brought.
    struct Joint {
        Bone* bone;
        int parent;  // an earlier joint, or -1 for the model itself
        int slot;    // the palette slot the joint fills, or -1
    };
    std::vector<Joint> joints;
    // The palette slots whose own bone is no joint.
    std::vector<int> loose_slots;
    // By animated bone: its Bone when it is a joint, and its skeleton index.
    struct Animated {
        Bone* joint;
        int slot;
    };
    std::vector<Animated> animated;
    // The bones hang differently (or other bones take part) since the joints were built.
    bool skeleton_changed = true;
    // The model wrote bones' fields since the last pass.
    bool joints_stale = true;
};

// A model for a prop: id "unnamed", team 0, the material looked up by name when one is given.
std::shared_ptr<Model> CreatePropModel(const std::string& source, const std::string& sequence,
                                       const std::string& material);
// When both are models: the prop takes the host's shadow settings and the host as its host.
void BindPropToHost(ISkeleton* host, Entity* prop);

}  // namespace client
