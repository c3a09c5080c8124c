// The model entity, in sections: construction; the skeleton (bones, merging, parameters);
// animation (binding, the update hook, posing); drawing and picking (the render hook with
// its constants and shadow passes, the shadow plane, the picking hooks); look-at and
// overrides; the debug and colour hooks.
//
// Sections:
//   ISkeleton
//   animation
//   bones
//   drawing and picking
//   meshes
//   props
//   look-at and overrides
//   hooks
#include "render/Model.h"
#include <boost/python.hpp>
#include <algorithm>
#include <cmath>
#include "core/ScriptSystem.h"
#include "motion/Animation.h"
#include "foundation/strings.h"
#include "IClientScene.h"
#include "IRenderer.h"
#include "core/Client.h"
#include "foundation/framework.h"
#include "foundation/math/Light.h"
#include "Manager.h"
#include "render/IHelper.h"
#include "render/Material.h"
#include "vertex.h"

namespace client {

namespace bp = boost::python;

namespace {

// Used for bone-name lookup, so "Head" and "HEAD" find the same bone.
bool SameIgnoringCase(const std::string& a, const std::string& b) {
    return !ignorecase_less()(a, b) && !ignorecase_less()(b, a);
}

// These wrap the out-parameter math API into helpers that return values.
math::Quaternion Lerp(const math::Quaternion& a, const math::Quaternion& b, float t) {
    math::Quaternion out;
    return math::Quaternion::Lerp(out, t, a, b);
}

math::Quaternion Multiply(const math::Quaternion& a, const math::Quaternion& b) {
    math::Quaternion out;
    return math::Quaternion::Multiply(out, a, b);
}

math::Quaternion Inverse(const math::Quaternion& q) {
    math::Quaternion out;
    return math::Quaternion::Inverse(out, q);
}

math::Vector3 Normalize(const math::Vector3& v) {
    math::Vector3 out;
    return math::Vector3::Normalize(out, v);
}

math::Vector3 Cross(const math::Vector3& a, const math::Vector3& b) {
    math::Vector3 out;
    return math::Vector3::Cross(out, a, b);
}

// Row-vector order: a's transform first, then b's.
math::Matrix Then(const math::Matrix& a, const math::Matrix& b) { return b * a; }

}  // namespace

Model::Model(const std::string& id, const math::Vector3& position, const math::Quaternion& rotation,
             const math::Vector3& scale, math::Color colour, const std::string& source,
             const std::string& sequence, std::shared_ptr<const IMaterial> material, int team_)
    : Entity(id, position, rotation, scale, colour) {
    if (!source.empty())
        file = io::LoadModelFile(source);
    // Bones are added in file order, so a record's parent index can only name a bone added before
    // it.
    if (file) {
        for (const bone_t& bone : file->bones)
            AddBone(bone);
        surfaces.reserve(file->meshes.size());
        for (const io::ModelFile::Mesh& mesh : file->meshes)
            surfaces.emplace_back(mesh);
    }
    // The new sequence is posed once at dt 0, so the bones hold its first pose before the model is
    // drawn.
    if (!sequence.empty()) {
        SetAnimation(animation::CreateSequence(sequence));
        Animate(0);
    }
    // A given material replaces only the first surface's material.
    if (material && !surfaces.empty())
        surfaces[0].material = material;

    intersect_hook = [this](const math::Line& segment) { return Intersect(segment); };
    update_hook = [this](float dt) { Update(dt); };
    render_hook = [this](IClientScene* scene) { Render(scene); };
    debug_hook = [this](IHelper* helper) { DrawDebug(helper); };
    color_hook = [this] { OnColorChanged(); };
    GetDistribution().change_hook = [this] { OnParameterChanged(); };

    team = team_;
    FillSurfaces();
    lookat_weight = lookat_blend = 0;
    lookat_active = false;
    // Set last, because Animate skips the emotion check until this is true, so no EmotionChanged
    // call reaches scripts while the model is being built.
    ready = true;
}

Model::~Model() {
    // Unbinding first keeps a graph that is held elsewhere from pointing at this skeleton once it
    // is gone.
    ReleaseAnimation();
    // A bone a script still holds outlives the model as an ordinary entity.
    for (const std::vector<std::shared_ptr<Entity>>* list : {&bones, &animated_bones})
        for (const std::shared_ptr<Entity>& e : *list)
            if (auto* bone = dynamic_cast<Bone*>(e.get()); bone && bone->model == this)
                bone->Release();
}

void Model::PrefetchAdded(Walk walk) const {
    PrefetchField(surfaces);
    PrefetchField(file);
    PrefetchField(animation);
    // The render walk asks only for the drawing fields and the surfaces array. Any other walk asks
    // for the animation state, the joints and the used part of the palette.
    if (walk == Walk::Render) {
        PrefetchField(host);
        PrefetchField(overlay);
        PrefetchField(castshadow);
        PrefetchField(shadowmaterial);
        if (!surfaces.empty())
            PrefetchBytes(surfaces.data(), surfaces.size() * sizeof surfaces[0]);
        return;
    }
    PrefetchField(time);
    PrefetchField(animated);
    PrefetchField(joints);
    PrefetchField(skeleton_changed);
    PrefetchField(rotation_overrides);
    PrefetchField(position_overrides);
    PrefetchField(lookat_weight);
    PrefetchField(spine);
    PrefetchField(emotion);
    if (!animated.empty())
        PrefetchBytes(animated.data(), animated.size() * sizeof(Animated));
    if (!joints.empty())
        PrefetchBytes(joints.data(), joints.size() * sizeof(Joint));
    const std::size_t used = std::min<std::size_t>(joints.size(), kPaletteSize);
    if (used)
        PrefetchBytes<true>(palette, used * sizeof palette[0]);
}

// --- ISkeleton -----------------------------------------------------------------------------------

std::shared_ptr<Entity> Model::MakeBone(const bone_t& record) {
    // Any new bone changes the joint layout, so the next pose rebuilds the joints.
    skeleton_changed = true;
    auto bone = std::make_shared<Bone>(this);
    bone->SetId(record.GetName());
    bone->SetPosition(record.position);
    bone->SetRotation(record.rotation);
    bone->SetScale(record.scale);
    return bone;
}

int Model::AddBone(const bone_t& record) {
    std::shared_ptr<Entity> bone = MakeBone(record);
    // A parent has to be an earlier own bone; any other index makes the bone a root.
    const std::int32_t parent = record.parent;
    Entity* holder = parent >= 0 && static_cast<std::size_t>(parent) < bones.size()
                         ? bones[parent].get()
                         : static_cast<Entity*>(this);
    bones.push_back(bone);
    holder->AddChild(bone);
    // Returns the bone's position in bones, which is the index GetBoneIndex reports for it.
    return static_cast<int>(bones.size()) - 1;
}

int Model::MergeBone(const bone_t& record) {
    const std::uint32_t key = static_cast<std::uint32_t>(record.key);
    // A bone already in the tree, matched by id hash, is reused and recorded once among the
    // animated bones. It is indexed by its place in bones when it is an own bone, and otherwise by
    // bones.size() plus its animated place: with 10 own bones, the third animated bone gets 12.
    if (std::shared_ptr<Entity> found = FindEntityByHash(key)) {
        auto same_hash = [key](const std::shared_ptr<Entity>& e) { return e->GetIdHash() == key; };
        auto animated = std::find_if(animated_bones.begin(), animated_bones.end(), same_hash);
        if (animated == animated_bones.end())
            animated = animated_bones.insert(animated_bones.end(), found);
        auto own = std::find_if(bones.begin(), bones.end(), same_hash);
        const int index = own != bones.end()
                              ? static_cast<int>(own - bones.begin())
                              : static_cast<int>(bones.size() + (animated - animated_bones.begin()));
        found->bone_index = index;
        skeleton_changed = true;
        return index;
    }
    std::shared_ptr<Entity> bone = MakeBone(record);
    // The parent counts among the animated bones; one they don't hold makes a root.
    const std::int32_t parent = record.parent;
    Entity* holder = parent >= 0 && static_cast<std::size_t>(parent) < animated_bones.size()
                         ? animated_bones[parent].get()
                         : static_cast<Entity*>(this);
    animated_bones.push_back(bone);
    holder->AddChild(bone);
    // With 10 own bones, the fourth animated bone gets 10 + 4 - 1 = 13, the same numbering
    // GetBoneIndex uses.
    const int index = static_cast<int>(bones.size() + animated_bones.size()) - 1;
    bone->bone_index = index;
    return index;
}

int Model::GetBoneIndex(const std::string& name) {
    // Own bones are searched first and animated bones second, so a merged bone that is also an own
    // bone is found at its own index. Returns -1 when nothing matches.
    for (std::size_t i = 0; i < bones.size(); ++i)
        if (SameIgnoringCase(bones[i]->GetId(), name))
            return static_cast<int>(i);
    for (std::size_t i = 0; i < animated_bones.size(); ++i)
        if (SameIgnoringCase(animated_bones[i]->GetId(), name))
            return static_cast<int>(bones.size() + i);
    return -1;
}

float& Model::GetParameter(const std::string& group, const std::string& name) {
    return GetDistribution().Get(group).options[name];
}

// --- animation -----------------------------------------------------------------------------------

void Model::ReleaseAnimation() {
    // A graph that outlives this model, or that the model lets go of, must not keep
    // pointing at it.
    if (animation && animation->GetSkeleton() == static_cast<ISkeleton*>(this))
        animation->Bind(nullptr);
}

void Model::SetAnimation(std::shared_ptr<IAnimation> next) {
    // A copy is walked, so the loop does not depend on animated_bones while bones are flagged and
    // released.
    const std::vector<std::shared_ptr<Entity>> previous = animated_bones;
    for (const std::shared_ptr<Entity>& bone : previous) {
        const bool own = std::find(bones.begin(), bones.end(), bone) != bones.end();
        // Merged bones that are not own bones are marked Disposed and, when still tied to this
        // model, released; own bones have that flag cleared.
        bone->SetFlag(Flags::Disposed, !own);
        if (auto* b = dynamic_cast<Bone*>(bone.get()); b && !own && b->model == this)
            b->Release();
    }
    animated_bones.clear();
    skeleton_changed = true;
    // The old graph is unbound only when it is being replaced; passing the same graph again simply
    // binds it anew below.
    if (next != animation)
        ReleaseAnimation();
    animation = std::move(next);
    if (animation)
        animation->Bind(this);
    // Update(0) poses the new graph at once, and FillSurfaces then refreshes the palette.
    Update(0);
    FillSurfaces();
}

void Model::Update(float dt) {
    time += dt;
    // Surface times advance even while NoRender is set; only the posing stops.
    for (io::ModelFile::MeshBuffer& surface : surfaces)
        surface.time = time;
    if (HasFlag(Flags::NoRender))
        return;
    // hack_every_frame refills the palette every visible frame, even when Animate did not pose.
    if (IsVisible() && (hack_every_frame || Animate(dt)))
        FillSurfaces();
}

void Model::OnParameterChanged() {
    if (Animate(0))
        FillSurfaces();
}

bool Model::Animate(float dt) {
    // Returns true only when the bones were posed, which is what tells callers to refill the
    // palette.
    if (!animation)
        return false;
    if (skeleton_changed)
        RebuildJoints();
    // The bones' fields are the only memory of theirs a frame needs: in a tree larger than the
    // caches they are asked for all at once, and arrive while the graph steps.
    if (OutgrowsCaches(Walk::Update))
        for (const Animated& a : animated)
            if (a.joint)
                a.joint->PrefetchPose();
    // The graph's handlers may give the model another graph, or none, or other bones (a node
    // holds itself while it steps, and ends its step once let go of): the bones are posed only
    // by a graph still the model's, bound to the bones it was bound to; else the next frame
    // poses anew.
    const IAnimation* stepping = animation.get();
    animation->Animate(dt, 1.0f);
    if (animation.get() != stepping || skeleton_changed)
        return false;

    // The joints take their poses as plain writes: the pass below the palette reads them, and
    // the model's own invalidation at the end reaches whatever hangs below them. Anything else
    // the graph moves goes the ordinary way.
    bone_pose_t pose;
    const std::size_t count = animated_bones.size();
    for (std::size_t i = 0; i < count; ++i) {
        // animated[i] pairs with animated_bones[i], as RebuildJoints builds them. A bone whose
        // pose the graph does not give keeps its old pose.
        if (!animation->GetBonePose(animated[i].slot, pose, false))
            continue;
        if (Bone* joint = animated[i].joint) {
            joint->Pose(pose);
        } else {
            Entity& bone = *animated_bones[i];
            bone.SetPosition(pose.position);
            bone.SetRotation(pose.rotation);
            bone.SetScale(pose.scale);
        }
    }
    // hack_z raises the first animated bone above the position the graph gave it.
    if (count) {
        Entity& first = *animated_bones.front();
        math::Vector3 raised = first.GetPosition();
        raised.z += hack_z;
        if (Bone* joint = animated.front().joint)
            joint->PosePosition(raised);
        else
            first.SetPosition(raised);
    }
    // Marks the joints as posed but not yet composed, so Bone::Sync recomposes them before any
    // joint matrix is read.
    joints_stale = true;

    // Overrides are applied after the graph, so they win over it. They reach only own bones,
    // matched by id.
    if (!rotation_overrides.empty() || !position_overrides.empty()) {
        for (const std::shared_ptr<Entity>& bone : bones) {
            auto r = rotation_overrides.find(bone->GetId());
            if (r != rotation_overrides.end())
                bone->SetRotation(r->second);
            auto p = position_overrides.find(bone->GetId());
            if (p != position_overrides.end())
                bone->SetPosition(p->second);
        }
    }

    // The look-at also keeps running while the weight fades out after the target is dropped.
    if ((lookat_weight > 0.01f || lookat_active) && !spine.empty())
        LookAtSpine(dt);

    if (ready) {
        const std::string e = animation ? animation->GetEmotion() : std::string();
        if (e != emotion) {
            emotion = e;
            // The script call is made only while Python is initialised, and a script error is
            // printed instead of leaving the frame.
            if (Py_IsInitialized()) {
                try {
                    EmotionChanged.Invoke(ToPython(this), bp::object(e));
                } catch (const bp::error_already_set&) {
                    PrintScriptError();
                }
            }
        }
    }

    // One invalidation reaches everything hanging below the bones, whose fields were written
    // without it.
    InvalidateTransform(AllParts);
    return true;
}

void Model::LookAtSpine(float dt) {
    // World matrices have to be current before the direction to the target is measured from the
    // first spine bone.
    UpdateWorldTransform(true);
    SpineBone& s0 = spine.front();
    math::Quaternion q = s0.current;

    if (lookat_active && lookat_target) {
        const math::Matrix& w = s0.bone->GetWorldMatrix();
        const math::Matrix& t = lookat_target->GetWorldMatrix();
        // The target point is lookat_offset carried through the target's world matrix. Zeroing z
        // flattens the direction, so the spine turns only about the vertical axis.
        math::Vector3 d = Normalize(lookat_offset * t - w.GetTranslation());
        d.z = 0;
        d = Normalize(d);
        math::Matrix m;
        m.SetUp(Cross(-d, math::Vector3(0, 0, 1)));
        m.SetRight(d);
        m.SetFront(Cross(m.GetUp(), -m.GetRight()));
        // lookat_blend rises by 0.75 per second, reaching 1 after about 1.33 seconds, and eases
        // the turn from start through FadeCurve.
        lookat_blend = std::min(1.0f, lookat_blend + dt * 0.75f);
        math::Matrix parent_inverse;
        // Taking the rotation in the parent's space lets it be set as the bone's local rotation;
        // without a parent the default matrix is used.
        if (Entity* parent = s0.bone->GetParent())
            math::Matrix::Invert(parent_inverse, parent->GetWorldMatrix());
        q = Then(m, parent_inverse).GetRotation();
        q.normalize();
        s0.current = Lerp(s0.start, q, animation::FadeCurve(lookat_blend));
    }

    math::Quaternion c = s0.current;
    const float dot = math::Vector3::Dot(math::Vector3(0, 1, 0) * q, math::Vector3(0, 1, 0) * s0.base);
    // In sight when the dot product of the turned and base forward axes exceeds the cosine of
    // lookat_angle times kLookAtDegrees. While inactive, q is the current rotation.
    const bool now_in_sight = static_cast<float>(std::cos(lookat_angle * kLookAtDegrees)) < dot;

    // Events fire only on a change of sight, never on every frame.
    if (in_sight && !now_in_sight)
        FireEvent(LostSight);
    else if (!in_sight && now_in_sight)
        FireEvent(GotSight);

    // in_sight still holds the previous frame's state here, because it is updated just below.
    if (lookat_active && in_sight)
        lookat_weight = std::min(1.0f, lookat_weight + dt * 0.75f);
    else
        lookat_weight = std::max(0.0f, lookat_weight - dt * 0.75f);
    in_sight = now_in_sight;

    const float fade = animation::FadeCurve(lookat_weight);
    const std::size_t n = spine.size();
    // A single bone takes the whole rotation, blended by the fade.
    if (n == 1) {
        s0.bone->SetRotation(Lerp(s0.bone->GetRotation(), c, fade));
        return;
    }
    // Bone i takes 1/(n-i) of the rotation still left. With three bones, the first takes a third,
    // the second half of the rest and the last all that remains. c is then re-expressed for the
    // next bone.
    for (std::size_t i = 0; i < n; ++i) {
        Entity& bone = *spine[i].bone;
        const math::Quaternion b = bone.GetRotation();
        const float f = 1.0f / static_cast<float>(n - i);
        const math::Quaternion r1 = Lerp(b, c, f);
        const math::Quaternion r2 = Lerp(b, c, 1 - f);
        if (i + 1 < n)
            c = Multiply(Multiply(spine[i + 1].bone->GetRotation(), r2), Inverse(b));
        bone.SetRotation(Lerp(b, r1, fade));
        bone.InvalidateTransform(HasRotation);
    }
}

void Model::FillSurfaces() {
    if (!file)
        return;
    // Joint bones get their palette entries in the pose pass. Loose slots are own bones not
    // composed as joints, so they are read through their ordinary world matrices below.
    PoseJoints(false, true);
    if (loose_slots.empty())
        return;
    math::Matrix inverse;
    math::Matrix::Invert(inverse, GetWorldMatrix());
    for (const int slot : loose_slots)
        palette[slot] = Then(Then(file->inverse_bind[slot], bones[slot]->GetWorldMatrix()), inverse);
}

void Model::RebuildJoints() {
    skeleton_changed = false;
    joints_stale = true;
    auto mine = [this](Entity* e) -> Bone* {
        auto* bone = dynamic_cast<Bone*>(e);
        return bone && bone->model == this ? bone : nullptr;
    };
    std::vector<Bone*> candidates;
    candidates.reserve(bones.size() + animated_bones.size());
    for (const std::vector<std::shared_ptr<Entity>>* list : {&bones, &animated_bones})
        for (const std::shared_ptr<Entity>& e : *list)
            if (Bone* bone = mine(e.get()); bone && bone->joint != -2) {
                bone->joint = -2;  // met; no joint yet
                candidates.push_back(bone);
            }
    joints.clear();
    const std::uint32_t parent_parts = Flags::NoRotation | Flags::NoPosition | Flags::NoScale;
    // Walked in list order, so a parent has to be a joint before its child is reached. A bone
    // whose parent comes later takes the ordinary walk.
    for (Bone* bone : candidates) {
        Entity* p = bone->GetParent();
        int parent = -2;
        if (p == this)
            parent = -1;
        else if (Bone* b = mine(p); b && b->joint >= 0)
            parent = b->joint;
        if (parent == -2 || (bone->GetFlags() & parent_parts)) {
            // It hangs elsewhere (or below a bone that does), or drops a part of its parent's
            // transform: its own fields and the ordinary walk give its matrices again.
            bone->joint = -1;
            bone->InvalidateTransform(AllParts);
            continue;
        }
        bone->joint = static_cast<int>(joints.size());
        joints.push_back(Joint{bone, parent, -1});
    }
    // Slots are own bones within the palette; a key outside them names no slot.
    loose_slots.clear();
    if (file) {
        std::vector<bool> named(bones.size(), false);
        for (const bone_t& record : file->bones) {
            const std::int32_t slot = record.key;
            // The first record naming a slot wins, and later duplicates are skipped.
            if (slot < 0 || static_cast<std::size_t>(slot) >= bones.size() || slot >= kPaletteSize || named[slot])
                continue;
            named[slot] = true;
            Bone* bone = mine(bones[slot].get());
            // A joint's entry is written in PoseJoints; other slots are filled from world matrices
            // in FillSurfaces.
            if (bone && bone->joint >= 0)
                joints[bone->joint].slot = slot;
            else
                loose_slots.push_back(slot);
        }
    }
    // animated parallels animated_bones: it holds the joint pointer, or null for a bone outside
    // the joints, and the bone index the graph is asked for.
    animated.resize(animated_bones.size());
    for (std::size_t i = 0; i < animated_bones.size(); ++i) {
        Bone* bone = mine(animated_bones[i].get());
        animated[i] = Animated{bone && bone->joint >= 0 ? bone : nullptr, animated_bones[i]->bone_index};
    }
}

void Model::PoseJoints(bool write_bones, bool fill_palette) {
    if (skeleton_changed)
        RebuildJoints();
    const math::Matrix& model_world = GetWorldMatrix();
    math::Matrix inverse;
    if (fill_palette)
        math::Matrix::Invert(inverse, model_world);
    const std::size_t count = joints.size();
    // Nothing below calls out of this loop, so one scratch array serves every model.
    static thread_local std::vector<math::Matrix> world;
    if (world.size() < count)
        world.resize(count);
    constexpr std::size_t kAhead = 4;
    const bool ask_ahead = OutgrowsCaches(Walk::Update);
    for (std::size_t i = 0; i < count; ++i) {
        // When the tree outgrows the caches, the bone four joints ahead is asked for early.
        if (ask_ahead && i + kAhead < count)
            joints[i + kAhead].bone->PrefetchPose();
        const Joint& j = joints[i];
        math::Matrix local;
        j.bone->ComposeLocal(local);
        // Joints are in parent-first order, so world[j.parent] is already computed when joint i
        // needs it.
        math::Matrix::Multiply(world[i], j.parent < 0 ? model_world : world[j.parent], local);
        if (fill_palette && j.slot >= 0)
            palette[j.slot] = Then(Then(file->inverse_bind[j.slot], world[i]), inverse);
        // Stores the matrices in the bone and clears dirty, which is what Bone::Sync reads next
        // time.
        if (write_bones) {
            Bone& bone = *j.bone;
            bone.local_matrix = local;
            bone.world_matrix = world[i];
            bone.dirty = false;
        }
    }
    joints_stale = false;
}

// --- bones ---------------------------------------------------------------------------------------

Bone::Bone(Model* model_) : Entity("Object#"), model(model_) {}

void Bone::ComposeLocal(math::Matrix& out) const {
    // Every part applied: an identity part changes nothing, to the bit, so this equals the
    // ordinary walk, which skips them.
    math::Matrix::RotationQuaternion(out, rotation);
    // Row k of the rotation is scaled by the k-th scale component, which in row-vector order means
    // scaling first, then rotating.
    for (int column = 0; column < 3; ++column) {
        out(0, column) *= scale.x;
        out(1, column) *= scale.y;
        out(2, column) *= scale.z;
    }
    out.SetTranslation(position);
}

bool Bone::Sync() {
    // Returns false for a bone tied to no model or not made a joint, and callers then take the
    // ordinary Entity path.
    if (!model)
        return false;
    if (model->skeleton_changed)
        model->RebuildJoints();
    if (joint < 0)
        return false;
    // Dirty: a script wrote this bone or one above it, or the model moved or posed its bones
    // (its invalidation at the end of Animate), since the bone last took its matrices; stale:
    // the model posed the bones and has not reached that invalidation yet. Either way one
    // pass brings every joint bone up to date.
    if (dirty || model->joints_stale)
        model->PoseJoints(true, false);
    return true;
}

void Bone::Release() {
    model = nullptr;
    joint = -1;
    // The fields were written without the bookkeeping of the ordinary setters.
    InvalidateTransform(AllParts);
}

const math::Matrix& Bone::GetWorldMatrix() {
    if (!Sync())
        return Entity::GetWorldMatrix();
    return world_matrix;
}

const math::Matrix& Bone::GetLocalMatrix() {
    if (!Sync())
        return Entity::GetLocalMatrix();
    return local_matrix;
}

void Bone::UpdateOwnTransform() {
    if (!Sync()) {
        Entity::UpdateOwnTransform();
        return;
    }
    // A joint bone's matrices come from the pose pass, so only transform_hook runs.
    if (transform_hook)
        transform_hook();
}

bool Bone::ApplyFlag(std::uint32_t mask, bool value) {
    const bool shown_changed = Entity::ApplyFlag(mask, value);
    // Dropping rotation, position or scale moves a bone out of the joints or back in, so the
    // layout is rebuilt.
    if (model && (mask & (Flags::NoRotation | Flags::NoPosition | Flags::NoScale)))
        model->skeleton_changed = true;
    return shown_changed;
}

void Bone::AddChild(std::shared_ptr<Entity> child) {
    Entity::AddChild(std::move(child));
    // Reparenting changes the joints' parent chain, so the layout is rebuilt.
    if (model)
        model->skeleton_changed = true;
}

void Bone::SetParent(Entity* parent) {
    Entity::SetParent(parent);
    if (model)
        model->skeleton_changed = true;
}

// --- drawing and picking -------------------------------------------------------------------------

namespace {

math::Vector4 ToVector(math::Color c) {
    return math::Vector4(c.GetRed(), c.GetGreen(), c.GetBlue(), c.GetAlpha());
}

// The scene whose light and camera the model is lit and seen with; its light counts only
// when it is on.
IClientScene* CurrentScene() {
    IClientFramework* framework = GetFramework();
    return framework ? framework->GetScene().get() : nullptr;
}

const math::Light* CurrentLight() {
    IClientScene* scene = CurrentScene();
    if (!scene)
        return nullptr;
    const math::Light& light = scene->GetLight();
    return light.enabled ? &light : nullptr;
}

}  // namespace

math::Matrix Model::ComputeShadowMatrix(const Model& m) {
    math::Matrix out;
    const math::Light* light = CurrentLight();
    // With no enabled light, a default matrix is returned.
    if (!light)
        return out;
    float d = m.shadowoffset;
    if (const std::shared_ptr<Model> feet = m.shadow_at_feet.lock())
        d -= feet->GetWorldMatrix().GetTranslation().z;
    // The plane is z + d = 0; with the feet at z 5 and an offset of 0.1, d is -4.9 and the shadow
    // lands on z = 4.9.
    const math::Vector4 plane(0, 0, 1, d);
    math::Vector4 from;
    // The light's place is chosen in this priority: a fake shadow direction of real length, then a
    // directional light's direction, then the light's position.
    if (math::Vector3::Length(light->fake_shadow_direction) > 0.01f) {
        const math::Vector3 v = light->fake_shadow_direction * -10000.0f;
        from = math::Vector4(v.x, v.y, v.z, 1);
    } else if (light->type == math::Light::Directional) {
        const math::Vector3 v = light->direction * -10000.0f;
        from = math::Vector4(v.x, v.y, v.z, 1);
    } else {
        from = math::Vector4(light->position.x, light->position.y, light->position.z, 0);
    }
    return math::Matrix::Shadow(out, from, plane);
}

void Model::Render(IClientScene* scene) {
    const std::shared_ptr<const Model> held_host = host.lock();
    // A prop bound to a living host takes the host's overlay colour and shadow plane; otherwise
    // the model uses its own.
    const Model& h = held_host ? *held_host : *this;
    const math::Matrix& world = GetWorldMatrix();
    math::Matrix inverse;
    math::Matrix::Invert(inverse, world);

    // Every constant's values live here until the scene has copied them.
    const math::Vector4 overlay_colour = ToVector(h.overlay);
    const math::Vector4 team_colour = ToVector(math::Color(static_cast<std::uint32_t>(team)));
    const math::Vector4 surface_colour = ToVector(GetWorldColor());
    math::Vector3 view;
    if (IClientScene* current = CurrentScene())
        if (std::shared_ptr<ICamera> camera = current->GetCamera())
            view = camera->GetDirection();
    // Camera and light directions go through the inverse world with w 0, so the shader receives
    // them in model space.
    const math::Vector4 camera_direction = math::Vector4(view.x, view.y, view.z, 0) * inverse;
    const math::Light* light = CurrentLight();
    math::Vector4 ambient(1, 1, 1, 1), diffuse, light_direction;
    if (light) {
        float a = 1;
        math::Vector3 l;
        if (light->type == math::Light::Point) {
            const math::Vector3 v = world.GetTranslation() - light->position;
            const float distance = math::Vector3::Length(v);
            const math::Light::attenuation_t& at = light->attenuation;
            const float k = at.constant + at.linear * distance + at.quadratic * distance * distance;
            // Attenuation only darkens: with constant 1 and linear 0.1 at distance 10, k is 2 and
            // the diffuse colour is halved.
            a = k >= 1 ? 1 / k : 1;
            math::Vector3::Normalize(l, v);
        } else {
            math::Vector3::Normalize(l, light->direction);
        }
        ambient = ToVector(light->ambient);
        diffuse = ToVector(light->diffuse * math::Color(a, a, a, 1));
        light_direction = math::Vector4(l.x, l.y, l.z, 0) * inverse;
    }
    const int palette_count =
        file ? static_cast<int>(std::min<std::size_t>(file->bones.size(), kPaletteSize)) : 0;

    bool flagged_shadow = false;
    // Pass 0 draws every surface, and surfaces whose mesh has flag bit 1 are drawn as shadows
    // there. Pass 1 redraws every surface as a shadow, but only when no surface was flagged and a
    // shadow material exists.
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1 && (flagged_shadow || !shadowmaterial))
            break;
        for (io::ModelFile::MeshBuffer& surface : surfaces) {
            if (surface.hidden)
                continue;
            const bool flagged = surface.mesh->flags & 1;
            flagged_shadow |= pass == 0 && flagged;
            const bool shadow = pass == 1 || flagged;
            // Shadows need castshadow and an enabled light.
            if (shadow && !(castshadow && light))
                continue;
            surface.flags = static_cast<int>(GetFlags());
            surface.world = shadow ? Then(world, ComputeShadowMatrix(h)) : world;
            surface.overlay = hack_overinterface;
            surface.constants.clear();
            surface.AddConstant(shader_constant_t::MatrixArray, "MatrixPalette", palette, palette_count);
            if (!shadow) {
                surface.AddConstant(shader_constant_t::VectorArray, "OverlayColor", &overlay_colour, 1);
                surface.AddConstant(shader_constant_t::VectorArray, "TeamColor", &team_colour, 1);
            }
            surface.AddConstant(shader_constant_t::VectorArray, "SurfaceColor", &surface_colour, 1);
            surface.AddConstant(shader_constant_t::VectorArray, "CameraDirection", &camera_direction, 1);
            surface.AddConstant(shader_constant_t::VectorArray, "LightAmbient", &ambient, 1);
            if (light) {
                surface.AddConstant(shader_constant_t::VectorArray, "LightDiffuse", &diffuse, 1);
                surface.AddConstant(shader_constant_t::VectorArray, "LightDirection", &light_direction, 1);
            }
            // A shadow surface is drawn with the shadow material when one exists.
            scene->Draw(&surface, shadow && shadowmaterial ? shadowmaterial.get() : nullptr);
        }
    }
    if (animation)
        animation->UpdateProps(scene, world, 1.0f);
}

bool Model::Intersect(const math::Line& segment) {
    // The box test comes first and stores hit_point; with coarse_picking that result is final.
    if (!math::Intersects(segment, bbox, &hit_point))
        return false;
    if (coarse_picking)
        return true;
    return IntersectMeshes(segment, &hit_point);
}

math::Vector3 Model::PoseVertex(const vertex_t& v) const {
    IRenderer* renderer = Process().renderer;
    const RendererInfo* info = renderer ? renderer->GetInfo() : nullptr;
    // Skins on the CPU. Bone numbers are divided by the renderer's bone_index_scale, or by 1 when
    // none is known. The first weight is always used and later ones only while positive, and slots
    // past the palette fall back to slot 0.
    const int scale = info && info->bone_index_scale > 0 ? info->bone_index_scale : 1;
    const math::Vector4 p(v.position.x, v.position.y, v.position.z, 1);
    const float weights[3] = {v.weights.x, v.weights.y, v.weights.z};
    math::Vector3 out;
    for (int k = 0; k < 3; ++k) {
        if (k > 0 && weights[k] <= 0)
            break;
        const int slot = v.bones[k] / scale;
        const math::Vector4 q = p * palette[slot < kPaletteSize ? slot : 0];
        out += math::Vector3(q.x, q.y, q.z) * weights[k];
    }
    return out;
}

bool Model::IntersectMeshes(const math::Line& segment, math::Vector3* hit) {
    auto skin = [this](const vertex_t& v) { return PoseVertex(v); };
    // Each mesh's vertices are posed before its triangles are tested. With no hit pointer it
    // returns on the first hit; otherwise hit holds the last triangle hit in mesh and face order.
    bool found = false;
    std::vector<math::Vector3> posed;
    for (const io::ModelFile::MeshBuffer& surface : surfaces) {
        const io::ModelFile::Mesh& mesh = *surface.mesh;
        if (!mesh.vertex_buffer || mesh.triangles.empty())
            continue;
        const auto* vertices = static_cast<const vertex_t*>(mesh.vertex_buffer->GetData());
        const std::size_t count = static_cast<std::size_t>(mesh.vertex_buffer->GetSize()) / sizeof(vertex_t);
        posed.resize(count);
        for (std::size_t i = 0; i < count; ++i)
            posed[i] = skin(vertices[i]);
        for (const io::face_t& face : mesh.triangles) {
            const math::Triangle triangle(posed[face.index[0]], posed[face.index[1]], posed[face.index[2]]);
            math::Vector3 at;
            if (!math::Intersects(segment, triangle, &at))
                continue;
            found = true;
            if (!hit)
                return true;
            *hit = at;
        }
    }
    return found;
}

// --- meshes --------------------------------------------------------------------------------------

void Model::SetShadowMesh(const std::string& source) {
    // Only the first call loads. The shadow meshes are appended as ordinary surfaces after the
    // model's own.
    if (shadow_file)
        return;
    shadow_file = io::LoadModelFile(source);
    if (!shadow_file)
        return;
    for (const io::ModelFile::Mesh& mesh : shadow_file->meshes)
        surfaces.emplace_back(mesh);
}

bool Model::SwitchMesh(const std::string& source, int index, int other) {
    if (index < 0 || static_cast<std::size_t>(index) >= surfaces.size())
        return false;
    std::shared_ptr<io::ModelFile> from = io::LoadModelFile(source);
    if (!from || other < 0 || static_cast<std::size_t>(other) >= from->meshes.size())
        return false;
    // The file is kept once in switched_files, so the model holds a reference to it for as long as
    // the model lives.
    if (std::find(switched_files.begin(), switched_files.end(), from) == switched_files.end())
        switched_files.push_back(from);
    surfaces[index] = io::ModelFile::MeshBuffer(from->meshes[other]);
    // The new surface takes the model's current colour and time, so it matches the others at once.
    surfaces[index].colour = GetWorldColor().internal;
    surfaces[index].time = time;
    return true;
}

void Model::ReplaceModel(const std::string& source) {
    std::shared_ptr<io::ModelFile> next = source.empty() ? nullptr : io::LoadModelFile(source);
    // All surfaces are dropped, shadow and switched ones included, and an empty source leaves
    // none.
    surfaces.clear();
    file = std::move(next);
    skeleton_changed = true;  // the palette slots are the new file's
    if (file)
        for (const io::ModelFile::Mesh& mesh : file->meshes)
            surfaces.emplace_back(mesh);
    FillSurfaces();
}

void Model::SetBoundingBox(const math::Box3& box) {
    bbox = box;
    // coarse_picking is on when any axis of the box spans 0.001 or more; a flat box keeps picking
    // at the triangle level.
    auto differs = [](float a, float b) { return std::fabs(a - b) >= 0.001f; };
    coarse_picking = differs(box.min.x, box.max.x) || differs(box.min.y, box.max.y) ||
                     differs(box.min.z, box.max.z);
}

// --- props ---------------------------------------------------------------------------------------
std::shared_ptr<Model> CreatePropModel(const std::string& source, const std::string& sequence,
                                       const std::string& material) {
    std::shared_ptr<const IMaterial> found;
    // Without a framework or resources, the prop keeps the materials of its file.
    if (!material.empty())
        if (IClientFramework* framework = GetFramework())
            if (auto resources = framework->GetResources())
                found = resources->Get<Material>(material);
    return std::make_shared<Model>("unnamed", math::Vector3(), math::Quaternion(), math::Vector3(1, 1, 1),
                                   math::Color(), source, sequence, found, 0);
}

void BindPropToHost(ISkeleton* host, Entity* prop) {
    auto* h = dynamic_cast<Model*>(host);
    auto* p = dynamic_cast<Model*>(prop);
    if (!h || !p)
        return;
    // Shadow settings are copied once, and host is held weakly, so the prop does not keep its host
    // alive.
    p->castshadow = h->castshadow;
    p->shadowmaterial = h->shadowmaterial;
    p->shadowoffset = h->shadowoffset;
    p->shadow_at_feet = h->shadow_at_feet;
    p->host = Model::Weakly(h);
}


// --- look-at and overrides -----------------------------------------------------------------------

void Model::SetSpine(const bp::object& names) {
    spine.clear();
    std::vector<std::string> ids;
    try {
        const Py_ssize_t n = bp::len(names);
        for (Py_ssize_t i = 0; i < n; ++i) {
            bp::object item = names[i];
            // A non-text item raises a TypeError, which is printed, and the spine is left empty.
            if (!PyUnicode_Check(item.ptr())) {
                PyErr_SetString(PyExc_TypeError, "spine bone ids are texts");
                bp::throw_error_already_set();
            }
            ids.push_back(bp::extract<std::string>(item)());
        }
    } catch (const bp::error_already_set&) {
        PrintScriptError();
        return;
    }
    SetSpine(ids);
}

void Model::SetSpine(const std::vector<std::string>& names) {
    spine.clear();
    // Names without a matching entity are skipped, so the spine may be shorter than the list.
    for (const std::string& name : names)
        if (std::shared_ptr<Entity> bone = FindEntity(name))
            spine.push_back(SpineBone{math::Quaternion(), math::Quaternion(), math::Quaternion(), bone});
}

void Model::SpineLookAt(std::shared_ptr<Entity> target, float angle, const math::Vector3& offset) {
    // Every call restarts the turn from the current rotation. A null target only stops the look,
    // and the weight then fades out in LookAtSpine.
    for (SpineBone& s : spine)
        s.start = s.current;
    if (!target) {
        lookat_active = false;
        return;
    }
    lookat_target = std::move(target);
    lookat_angle = angle;
    lookat_offset = offset;
    in_sight = true;
    lookat_active = true;
    lookat_blend = 0;
    for (SpineBone& s : spine) {
        // The rotation at the moment of the call becomes the base that the sight test measures
        // against.
        s.base = s.bone->GetRotation();
        s.current = s.base;
    }
}

void Model::OverrideBoneRotation(const std::string& id, const math::Quaternion& rotation) {
    // The override holds until it is removed and is applied after every graph step; Update(0)
    // poses it at once when the model is visible.
    rotation_overrides[id] = rotation;
    Update(0);
}

void Model::OverrideBonePosition(const std::string& id, const math::Vector3& position) {
    position_overrides[id] = position;
    Update(0);
}

void Model::RemoveOverridenBoneRotation(const std::string& id) {
    rotation_overrides.erase(id);
    Update(0);
}

void Model::RemoveOverridenBonePosition(const std::string& id) {
    position_overrides.erase(id);
    Update(0);
}

// --- hooks ---------------------------------------------------------------------------------------

void Model::DrawDebug(IHelper* helper) {
    helper->Box(GetBoundingBox(), math::Color(0xFFFFFF00), &GetWorldMatrix());
}

void Model::OnColorChanged() {
    const math::Color colour = GetWorldColor();
    // Every surface takes the world colour, which includes what the model inherits from its
    // parents.
    for (io::ModelFile::MeshBuffer& surface : surfaces)
        surface.colour = colour.internal;
}

}  // namespace client
