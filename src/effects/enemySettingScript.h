#pragma once
// enemySettingScript: dresses an enemy's head with a random mask from the pool (mask_placement).
// Start1() is the entry point; nothing in the game calls it, so in play enemies stay unmasked.

#include "platform/anim/animator.h"
#include "platform/core/component.h"
#include "platform/core/reflection.h"

class enemySettingScript : public binrun::Component {
  public:
    binrun::Ref<binrun::Animator> _animator;  // taken from the enemy's own object by Start1
    bool useRandomMask = true;

    // Takes the animator; with useRandomMask and an animator, puts a mask on the head bone, or logs
    // "not found" when the skeleton has no head.
    void Start1();

    static void reflect(binrun::Reflect<enemySettingScript>& r);
};
