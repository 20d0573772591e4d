/*
 * Copies the world poses of target objects into an animator's IK goals during its IK pass, one
 * shared helper serving both hands and both feet. The targets are read afresh on each pass, so a
 * moving target is followed.
 */
#include "player/GenericIks.h"

namespace {

void pin(binrun::Animator& animator, binrun::AvatarIKGoal goal, const binrun::ObjectRef& target) {
    if (!target) return;
    animator.setIKPositionWeight(goal, 1);
    animator.setIKRotationWeight(goal, 1);
    animator.setIKPosition(goal, target->position());
    animator.setIKRotation(goal, target->rotation());
}

}  // namespace

void GenericIks::onAnimatorIK(int) {
    // Tested before the animator is dereferenced, so a component switched off may have none.
    if (!doNow) return;
    binrun::Animator& a = *animator;
    if (HEAD_IK) {
        a.setLookAtWeight(1);
        a.setLookAtPosition(HEAD_IK->position());
    }
    pin(a, binrun::AvatarIKGoal::LeftHand, leftHandIK);
    pin(a, binrun::AvatarIKGoal::RightHand, rightHandIK);
    pin(a, binrun::AvatarIKGoal::LeftFoot, leftFootIK);
    pin(a, binrun::AvatarIKGoal::RightFoot, rightFootIK);
}

// A null object clears the animator; doNow must then be false before the next IK pass.
void GenericIks::setAnimObject(binrun::GameObject* object) {
    setAnim(object ? object->getComponent<binrun::Animator>() : nullptr);
}

void GenericIks::reflect(binrun::Reflect<GenericIks>& r) {
    r.field("animator", &GenericIks::animator);
    r.field("doNow", &GenericIks::doNow);
    r.field("leftHandIK", &GenericIks::leftHandIK);
    r.field("rightHandIK", &GenericIks::rightHandIK);
    r.field("leftFootIK", &GenericIks::leftFootIK);
    r.field("rightFootIK", &GenericIks::rightFootIK);
    r.field("HEAD_IK", &GenericIks::HEAD_IK);
    // Registered as setAnim, yet it takes the object and looks the Animator up on it.
    r.op("setAnim", &GenericIks::setAnimObject);
}
