/*
 * Resolves a prop's bone on its host skeleton, then each update draws the prop at that bone's
 * transform, fading it in with the graph weight once the weight reaches 0.5.
 */
#include "motion/Prop.h"
#include <cmath>
#include "render/Model.h"

namespace client {
namespace animation {

PropModel::PropModel(const std::string& bone, const std::string& source, const std::string& sequence,
                     const std::string& material)
    : bone_name(bone), model(CreatePropModel(source, sequence, material)) {}

void PropModel::Bind(ISkeleton* skeleton) {
    // Without a skeleton the bone index is -1.
    bone_index = skeleton ? skeleton->GetBoneIndex(bone_name) : -1;
    host = skeleton;
}

void PropModel::Update(IClientScene* target, const math::Matrix& bone, float weight) {
    if (weight < 0.5f)
        return;
    BindPropToHost(host, model.get());
    const math::Transform t = bone.Decompose();
    model->SetPosition(t.position);
    model->SetRotation(t.rotation);
    model->SetScale(t.scale * std::sqrt(weight));
    math::Color colour = model->GetColor();
    // Maps weights 0.5 to 1 onto alpha 0 to 1: a weight of 0.75 gives alpha 0.5 and a scale of
    // about 0.87 times.
    colour.SetAlpha((weight - 0.5f) * 2);
    model->SetColor(colour);
    model->RenderTree(target);
}

}  // namespace animation
}  // namespace client
