// Something a bone of an animated model carries (a lantern in a hand): the graph node that
// holds it asks it to find its bone and places it every frame.
#pragma once
#include "IObject.h"
#include "foundation/math/Matrix.h"

struct IClientScene;
struct ISkeleton;

struct IProp : IObject {
    // Places and draws the prop at the bone's matrix, faded by the holding node's weight.
    virtual void Update(IClientScene* target, const math::Matrix& bone, float weight) = 0;
    // The skeleton index of the carrying bone (-1 until bound).
    virtual int GetBoneIndex() = 0;
    virtual void Bind(ISkeleton* skeleton) = 0;
};
