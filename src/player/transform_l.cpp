#include "player/transform_l.h"

#include "level_run/gameController.h"
#include "platform/anim/animator.h"

void transform_l::onStart() {
    target_ = gameController::instance->currentPlayer;
    // The animator sits on the player's object, or on its model below it.
    binrun::Animator* animator = target_->getComponent<binrun::Animator>();
    if (!animator) animator = target_->getComponentInChildren<binrun::Animator>();
    head = binrun::Ref<binrun::Animator>(animator)->headBone();
}

void transform_l::onUpdate() {
    gameObject().lookAt(head->position(), {0, 1, 0});
}

void transform_l::reflect(binrun::Reflect<transform_l>& r) {
    r.field("target_", &transform_l::target_);
    r.field("head", &transform_l::head);
}
