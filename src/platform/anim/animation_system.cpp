/*
 * Keeps the list of enabled animators and takes each through its step, goal reset, IK callbacks
 * and solve once per pass. Animators enter and leave the list from their own enable and disable
 * hooks. Entries are handles that turn empty when their animator is gone, and a pass begins by
 * dropping those.
 */
#include "platform/anim/animation_system.h"

#include <algorithm>

#include "platform/anim/animator.h"
#include "platform/core/engine.h"

namespace binrun {

AnimationSystem& AnimationSystem::of(Engine& engine) {
    if (AnimationSystem* s = engine.system<AnimationSystem>()) return *s;
    return engine.addSystem(std::make_unique<AnimationSystem>());
}

void AnimationSystem::animatorEnabled(Animator& a) {
    const Ref<Animator> ref(&a);
    if (std::find(animators_.begin(), animators_.end(), ref) == animators_.end()) animators_.push_back(ref);
}

void AnimationSystem::animatorDisabled(Animator& a) {
    std::erase(animators_, Ref<Animator>(&a));
}

void AnimationSystem::ikPass(Engine& engine) {
    std::erase_if(animators_, [](const Ref<Animator>& r) { return !r; });
    // Iterating a copy matters because the callbacks below may enable or disable animators, which
    // changes animators_ in mid-loop.
    const std::vector<Ref<Animator>> snapshot = animators_;  // animators enabled meanwhile wait a frame
    const float dt = engine.time().deltaTime;
    for (const Ref<Animator>& ref : snapshot) {
        Animator* a = ref.get();
        if (!a || a->destroyed() || !a->isActiveAndEnabled()) continue;
        engine.guarded(*a, "animation step", [&] {
            a->animationStep(dt);
            a->clearIK();
        });
        engine.animatorIK(a->gameObject(), 0);
        // Asked again because an onAnimatorIK handler may have just disabled the animator.
        if (a->isActiveAndEnabled()) engine.guarded(*a, "IK solve", [&] { a->solveIK(); });
    }
}

}  // namespace binrun
