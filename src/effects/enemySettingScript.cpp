#include "effects/enemySettingScript.h"

#include "effects/mask_placement.h"
#include "platform/core/engine.h"

void enemySettingScript::Start1() {
    // Overwrites whatever the field held, with null if the object has no animator.
    _animator = getComponent<binrun::Animator>();
    if (!useRandomMask || !_animator) return;
    // The head is looked up before a mask is made, so a skeleton without one leaves no stray copy
    // in the scene.
    binrun::GameObject* head = _animator->headBone();
    if (!head) {
        binrun::gameLog("not found");
        return;
    }
    binrun::GameObject* mask = mask_placement::getAMask();
    if (!mask) return;
    mask->setParent(head);
    // Zeroed after setParent, so that the values are relative to the bone.
    mask->setLocalPosition({0, 0, 0});
    mask->setLocalEulerAngles({0, 0, 0});
}

void enemySettingScript::reflect(binrun::Reflect<enemySettingScript>& r) {
    r.field("_animator", &enemySettingScript::_animator);
    r.field("useRandomMask", &enemySettingScript::useRandomMask);
    r.op("Start1", &enemySettingScript::Start1);
}
