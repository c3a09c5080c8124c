// A transition animation a switcher plays while it moves between two of its children.
#pragma once
#include <string>
#include <utility>
#include "IObject.h"
#include "motion/IAnimation.h"

struct ISkeleton;

struct ITransition : IObject {
    virtual void Start() = 0;
    virtual bool IsFinished() = 0;
    virtual void Advance(float dt) = 0;
    virtual void Bind(ISkeleton* skeleton) = 0;
    // The pose between from (the child left) and to (the child entered).
    virtual bool GetBonePose(int bone, bone_pose_t from, bone_pose_t to, bone_pose_t& out, bool accumulate) = 0;
    // Whether it leads from the child of the first id to the child of the second.
    virtual bool Matches(const std::pair<std::string, std::string>& ids) = 0;
};
