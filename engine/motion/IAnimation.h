// The animation graph as a model sees it: advanced once a frame, bound to the model's
// skeleton, asked for the pose of each bone and for its props and emotion.
#pragma once
#include <string>
#include "IObject.h"
#include "foundation/math/Matrix.h"
#include "foundation/math/Quaternion.h"
#include "foundation/math/Vector.h"

struct IClientScene;
struct ISkeleton;

// A default pose has scale 0: it only means something once a node has written it.
struct bone_pose_t {
    math::Vector3 position;
    math::Quaternion rotation;
    math::Vector3 scale{0, 0, 0};
};

struct IAnimation : IObject {
    // weight: the share of the caller's output this node receives.
    virtual void Animate(float dt, float weight) = 0;
    // Attaches the graph to a skeleton; null detaches it.
    virtual void Bind(ISkeleton* skeleton) = 0;
    virtual ISkeleton* GetSkeleton() = 0;
    virtual std::string GetId() = 0;
    // The pose of a skeleton bone index; false (out untouched) when the node doesn't move it.
    virtual bool GetBonePose(int bone, bone_pose_t& out, bool accumulate) = 0;
    // Places and draws the props into the scene being drawn.
    virtual void UpdateProps(IClientScene* target, const math::Matrix& world, float weight) = 0;
    virtual std::string GetEmotion() = 0;
};

namespace client {
namespace animation {

// The S-shaped cross-fade: 0 to 0, 0.5 to 0.5, 1 to 1, flat at both ends.
float FadeCurve(float x);

}  // namespace animation
}  // namespace client
