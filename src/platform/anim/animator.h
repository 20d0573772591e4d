#pragma once
// Animator: the humanoid rig of a character, as far as the game needs it. The skeleton is the
// object's own hierarchy; the head bone is the first descendant (depth first, in child order) named
// `headBoneName`. Poses and clips are not simulated here.

#include <string>

#include "platform/core/component.h"
#include "platform/core/reflection.h"

namespace binrun {

class Animator : public Component {
  public:
    std::string headBoneName = "Head";

    // The head bone, or null when the skeleton has none.
    GameObject* headBone() const;

    static void reflect(Reflect<Animator>& r) { r.field("headBoneName", &Animator::headBoneName); }
};

void registerAnimTypes(Registry& r);

}  // namespace binrun
