// A prop: a model carried by a bone of the host model, attached to a graph node so that it
// fades with the animation state that carries it.
#pragma once
#include <memory>
#include <string>
#include "motion/IProp.h"

namespace client {
class Model;

namespace animation {

class PropModel : public IProp {
public:
    // A missing source throws "File not found " + source.
    PropModel(const std::string& bone, const std::string& source, const std::string& sequence,
              const std::string& material);

    // Below weight 0.5 the prop is not drawn; above it, it grows with the root of the weight
    // and its alpha rises from 0 to 1.
    void Update(IClientScene* target, const math::Matrix& bone, float weight) override;
    int GetBoneIndex() override { return bone_index; }
    void Bind(ISkeleton* skeleton) override;

    int bone_index = -1;
    std::string bone_name;
    std::shared_ptr<Model> model;
    ISkeleton* host = nullptr;
};

}  // namespace animation
}  // namespace client
