#pragma once
// transform_l: keeps its object looking at the current player's head. At start it takes the level's
// current player and the head bone of that player's animator; every frame it turns its forward axis
// to the head, world up kept up. The player is fixed at start: a later switch is not followed.
// Needs a level controller whose current player has an animator with a head bone.

#include "platform/core/component.h"
#include "platform/core/reflection.h"

class transform_l : public binrun::Component {
  public:
    binrun::ObjectRef target_;
    binrun::ObjectRef head;

    void onStart() override;
    void onUpdate() override;

    static void reflect(binrun::Reflect<transform_l>& r);
};
