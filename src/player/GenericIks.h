#pragma once
// GenericIks: pins a humanoid's hands and feet to target objects and turns its head towards a point,
// in the animator's IK pass. Each goal whose target is set gets full position and rotation weight
// (the target's world pose overrides the animation of that limb); goals without a target are left
// alone; with `HEAD_IK` set the look-at weight is full. Nothing at all while `doNow` is false.
//
// The engine runs the pass when this component sits on the animated object; the on-foot player
// forwards its own pass here too. `animator` is required (set in the scene or through setAnim).

#include "platform/anim/animator.h"
#include "platform/core/component.h"
#include "platform/core/reflection.h"

class GenericIks : public binrun::Component {
  public:
    binrun::Ref<binrun::Animator> animator;
    bool doNow = true;
    binrun::ObjectRef leftHandIK;
    binrun::ObjectRef rightHandIK;
    binrun::ObjectRef leftFootIK;
    binrun::ObjectRef rightFootIK;
    binrun::ObjectRef HEAD_IK;

    void setAnim(binrun::Animator* anim1) { animator = anim1; }
    // The IK pass; `layer` is not used.
    void onAnimatorIK(int layer) override;

    static void reflect(binrun::Reflect<GenericIks>& r);

  private:
    void setAnimObject(binrun::GameObject* object);  // setAnim for the console and event lists
};
