#pragma once
// AnimationSystem: the IK pass of the frame (docs/frame.md). For each enabled animator on an active
// object, in the order they were enabled: the animation step, then onAnimatorIK(0) on every component
// of the animator's object, then the IK solve. Everything in game time.

#include <vector>

#include "platform/core/engine_system.h"
#include "platform/core/handle.h"

namespace binrun {

class Animator;

class AnimationSystem : public EngineSystem {
  public:
    // The engine's animation system, added when it has none (tests need not set one up).
    static AnimationSystem& of(Engine& engine);

    void ikPass(Engine& engine) override;

    void animatorEnabled(Animator& a);
    void animatorDisabled(Animator& a);
    size_t animatorCount() const { return animators_.size(); }

  private:
    std::vector<Ref<Animator>> animators_;
};

}  // namespace binrun
