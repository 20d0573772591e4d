#pragma once
// HumanoidFigure: a person built of simple meshes on its object, the skeleton an Animator drives.
//
//   {"type": "Animator"}, {"type": "HumanoidFigure", "skin": "figure_skin", "shirt": "figure_shirt", ...}
//
// At creation, unless the object already holds a skeleton (a child "Hips"), it builds one as its
// children, about 1.75 m tall with the object's origin between the feet, facing +Z:
//   Hips - Spine - Head, Spine - {Left,Right}UpperArm - LowerArm - Hand,
//   Hips - {Left,Right}UpperLeg - LowerLeg - Foot.
// Each bone is an empty object at its joint; its drawn part is a child "Mesh" (boxes and a head), so
// turning a bone turns what hangs from it and nothing is scaled along. Materials are optional.

#include "platform/core/component.h"
#include "platform/core/reflection.h"
#include "platform/render/render_refs.h"

namespace binrun {

struct HumanoidLook {
    MaterialHandle skin, hair, shirt, trousers, shoes;
};

// Builds the skeleton and its meshes under `root` (see above); does nothing when `root` has a "Hips".
void buildHumanoid(GameObject& root, const HumanoidLook& look);

class HumanoidFigure : public Component {
  public:
    MaterialHandle skin, hair, shirt, trousers, shoes;

    void onAwake() override;

    static void reflect(Reflect<HumanoidFigure>& r) {
        r.field("skin", &HumanoidFigure::skin);
        r.field("hair", &HumanoidFigure::hair);
        r.field("shirt", &HumanoidFigure::shirt);
        r.field("trousers", &HumanoidFigure::trousers);
        r.field("shoes", &HumanoidFigure::shoes);
    }
};

}  // namespace binrun
