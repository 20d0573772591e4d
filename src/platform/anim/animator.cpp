/*
 * Turns an object's measured movement, and the goals its components set, into bone rotations. The
 * animation step writes rest pose plus procedural turns; the solve then bends limbs and turns the
 * head on top of that result, so it has to run last. Bones are searched by name on first need and
 * cached, and the pose they hold at that moment becomes the rest pose both stages build on.
 */
#include "platform/anim/animator.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

#include "platform/anim/animation_system.h"
#include "platform/anim/humanoid_figure.h"
#include "platform/anim/two_bone_ik.h"
#include "platform/core/engine.h"

namespace binrun {

namespace {

// The !found test keeps the first match even if the walk goes on. The root is left out, so a
// character that is itself named like a bone is not taken for one.
GameObject* findDescendant(GameObject& root, std::string_view name) {
    GameObject* found = nullptr;
    forEachInTree(root, [&](GameObject& o) {
        if (!found && &o != &root && o.name == name) found = &o;
        return !found;
    });
    return found;
}

// The rightmost factor acts first: roll about Z, then pitch about X, then yaw about Y.
glm::quat fromTurn(const glm::vec3& degrees) {
    const glm::vec3 r = glm::radians(degrees);
    return glm::angleAxis(r.y, glm::vec3(0, 1, 0)) * glm::angleAxis(r.x, glm::vec3(1, 0, 0)) *
           glm::angleAxis(r.z, glm::vec3(0, 0, 1));
}

// std::clamp lets NaN through, and it would then spread into the bone rotations, so NaN counts as
// no weight.
float weight(float w) {
    return std::isnan(w) ? 0.0f : std::clamp(w, 0.0f, 1.0f);
}

// The head's natural range, degrees.
constexpr float kHeadYaw = 70.0f, kHeadUp = 35.0f, kHeadDown = 45.0f;

}  // namespace

// Only the settings are copied. Cached bones, goals, measured speed and a running gesture start
// afresh, since the cached references point into the other object's skeleton.
Animator::Animator(const Animator& o)
    : Component(o),
      headBoneName(o.headBoneName),
      proceduralMotion(o.proceduralMotion),
      strideLength(o.strideLength),
      pickDuration(o.pickDuration) {}

// A bone that was not found keeps the default id and does not count as gone; otherwise a skeleton
// lacking one would be searched again on every call. A bone added later is therefore picked up
// only when another cached one disappears.
bool Animator::bonesValid() const {
    if (!bonesFound_) return false;
    for (const Bone& b : bones_)
        if (b.object.id() != ObjectId{} && !b.object) return false;  // one has gone since
    return true;
}

void Animator::findBones() const {
    const glm::quat rootRotation = gameObject().rotation();
    for (int i = 0; i < kHumanBoneCount; ++i) {
        const std::string_view name =
            i == boneIndex(HumanBone::Head) ? std::string_view(headBoneName) : kHumanBoneNames[i];
        // An empty headBoneName means no head, and the head's entry then stays empty like that of
        // any absent bone.
        GameObject* bone = name.empty() ? nullptr : findDescendant(gameObject(), name);
        Bone& b = bones_[i];
        b = Bone{};
        if (!bone) continue;
        b.object = bone->ref();
        b.restRotation = bone->localRotation();
        b.restPosition = bone->localPosition();
        // With the object's own rotation taken out, a goal rotation multiplied by this gives a
        // world rotation. A goal equal to the object's rotation thus yields the rest orientation.
        b.restFromRoot = glm::inverse(rootRotation) * bone->rotation();
    }
    bonesFound_ = true;
}

GameObject* Animator::getBoneTransform(HumanBone bone) const {
    if (!bonesValid()) findBones();
    return bones_[boneIndex(bone)].object.get();
}

GameObject* Animator::headBone() const {
    return getBoneTransform(HumanBone::Head);
}

void Animator::setIKPositionWeight(AvatarIKGoal goal, float w) {
    goals_[index(goal)].positionWeight = weight(w);
}
void Animator::setIKRotationWeight(AvatarIKGoal goal, float w) {
    goals_[index(goal)].rotationWeight = weight(w);
}
void Animator::setIKPosition(AvatarIKGoal goal, const glm::vec3& world) {
    goals_[index(goal)].position = world;
}
void Animator::setIKRotation(AvatarIKGoal goal, const glm::quat& world) {
    goals_[index(goal)].rotation = glm::normalize(world);
}
void Animator::setLookAtWeight(float w) {
    lookAtWeight_ = weight(w);
}
void Animator::setLookAtPosition(const glm::vec3& world) {
    lookAtPosition_ = world;
}

// Nothing has to stop the gesture: advance() ends it once pickDuration has passed.
void Animator::G_pick() {
    motion_.startPick();
}

void Animator::animationStep(float dt) {
    dt = std::max(0.0f, dt);
    // The walk follows the speed over the ground, smoothed over about a tenth of a second so physics
    // steps landing unevenly on frames do not stutter it; a jump of metres (a portal) is not a walk.
    const glm::vec3 at = gameObject().position();
    // The first step has no earlier position to measure from, and a near-zero dt would blow up the
    // division below.
    if (hasLastPosition_ && dt > 1e-7f) {
        glm::vec3 moved = at - lastPosition_;
        moved.y = 0.0f;
        const float distance = glm::length(moved);
        // Moving 0.05 m in 0.02 s gives a raw 2.5 m/s. The blend factor is 1 - exp(-0.02 / 0.12),
        // about 0.15, so a speed of 0 rises to about 0.38. A jump of over 3 m keeps the old speed.
        const float raw = distance > 3.0f ? speed_ : std::min(12.0f, distance / dt);
        speed_ += (raw - speed_) * (1.0f - std::exp(-dt / 0.12f));
    }
    lastPosition_ = at;
    hasLastPosition_ = true;

    // Copied every step so that changes to the settings take effect at once. The motion advances
    // even with proceduralMotion off; only the writing to the bones is skipped.
    motion_.strideLength = strideLength;
    motion_.pickDuration = pickDuration;
    motion_.advance(dt, speed_);
    if (!proceduralMotion) return;
    if (!bonesValid()) findBones();
    const HumanoidPose pose = motion_.pose();
    for (int i = 0; i < kHumanBoneCount; ++i) {
        Bone& b = bones_[i];
        GameObject* bone = b.object.get();
        if (!bone) continue;
        // Built from the rest rotation, not the current one, so turns do not pile up from frame to
        // frame and the previous IK result is overwritten.
        bone->setLocalRotation(b.restRotation * fromTurn(pose.turn[i]));
        if (i == boneIndex(HumanBone::Hips)) bone->setLocalPosition(b.restPosition + pose.hipsOffset);
    }
}

// A component that stops setting its goal lets go of the limb in the same frame. The look-at
// position may stay, as it has no effect at weight 0.
void Animator::clearIK() {
    goals_ = {};
    lookAtWeight_ = 0.0f;
}

void Animator::solveIK() {
    // The callbacks run since the animation step may have removed a bone.
    if (!bonesValid()) findBones();
    // Knees bend forward, elbows back: the side a straight limb folds to.
    const glm::vec3 forward = gameObject().forward();
    solveLimb(AvatarIKGoal::LeftHand, HumanBone::LeftUpperArm, HumanBone::LeftLowerArm, HumanBone::LeftHand,
              -forward);
    solveLimb(AvatarIKGoal::RightHand, HumanBone::RightUpperArm, HumanBone::RightLowerArm,
              HumanBone::RightHand, -forward);
    solveLimb(AvatarIKGoal::LeftFoot, HumanBone::LeftUpperLeg, HumanBone::LeftLowerLeg, HumanBone::LeftFoot,
              forward);
    solveLimb(AvatarIKGoal::RightFoot, HumanBone::RightUpperLeg, HumanBone::RightLowerLeg,
              HumanBone::RightFoot, forward);
    solveLookAt();
}

void Animator::solveLimb(AvatarIKGoal goal, HumanBone upperBone, HumanBone lowerBone, HumanBone endBone,
                         const glm::vec3& bendHint) {
    const Goal& g = goals_[index(goal)];
    if (g.positionWeight <= 0.0f && g.rotationWeight <= 0.0f) return;
    GameObject* upper = bones_[boneIndex(upperBone)].object.get();
    GameObject* lower = bones_[boneIndex(lowerBone)].object.get();
    GameObject* end = bones_[boneIndex(endBone)].object.get();
    // A limb needs all three bones, even for a goal that only turns the hand or foot.
    if (!upper || !lower || !end) return;
    if (g.positionWeight > 0.0f) {
        const TwoBoneChain chain{upper->position(), lower->position(), end->position()};
        // The weight moves the target, not the solved pose: with the hand at height 1, a goal at
        // height 2 and weight 0.5, the limb reaches for 1.5.
        const glm::vec3 target = glm::mix(chain.end, g.position, g.positionWeight);
        const TwoBoneSolution s = solveTwoBone(chain, target, bendHint);
        upper->setRotation(s.upperTurn * upper->rotation());
        // The order matters: the lower bone's world rotation is read after the upper's turn has
        // already carried it along.
        lower->setRotation(s.lowerTurn * lower->rotation());
    }
    // Comes after the reach, whose turns carry the hand or foot with them and would spoil a
    // rotation set earlier.
    if (g.rotationWeight > 0.0f) {
        const glm::quat wanted = g.rotation * bones_[boneIndex(endBone)].restFromRoot;
        end->setRotation(glm::slerp(end->rotation(), wanted, g.rotationWeight));
    }
}

void Animator::solveLookAt() {
    GameObject* head = bones_[boneIndex(HumanBone::Head)].object.get();
    if (lookAtWeight_ <= 0.0f || !head) return;
    const glm::vec3 toTarget = lookAtPosition_ - head->position();
    // A target at the head itself gives no direction to normalize.
    if (glm::length(toTarget) < 1e-4f) return;
    // Angles from where the head faces at rest on its neck, limited to what a neck can turn.
    const glm::quat neutral = (head->parent() ? head->parent()->rotation() : glm::quat(1, 0, 0, 0)) *
                              bones_[boneIndex(HumanBone::Head)].restRotation;
    const glm::vec3 d = glm::inverse(neutral) * glm::normalize(toTarget);
    // In the resting head's space +Z is straight ahead, so d = (1, 0, 1) gives a yaw of 45
    // degrees. A target behind the head gives more than 90 and is held at 70 on its side.
    const float yaw = std::clamp(glm::degrees(std::atan2(d.x, d.z)), -kHeadYaw, kHeadYaw);
    const float pitch =
        std::clamp(glm::degrees(std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z))), -kHeadDown, kHeadUp);
    // Pitch is negated because a positive turn about X tips +Z downwards, while pitch counts
    // upwards.
    const glm::quat look = neutral * glm::angleAxis(glm::radians(yaw), glm::vec3(0, 1, 0)) *
                           glm::angleAxis(glm::radians(-pitch), glm::vec3(1, 0, 0));
    head->setRotation(glm::slerp(head->rotation(), look, lookAtWeight_));
}

void Animator::onEnable() {
    AnimationSystem::of(engine()).animatorEnabled(*this);
}

void Animator::onDisable() {
    // Looks the system up without adding one, unlike onEnable: with no system there is no list to
    // leave.
    if (AnimationSystem* s = engine().system<AnimationSystem>()) s->animatorDisabled(*this);
}

void Animator::reflect(Reflect<Animator>& r) {
    r.field("headBoneName", &Animator::headBoneName);
    r.field("proceduralMotion", &Animator::proceduralMotion);
    r.field("strideLength", &Animator::strideLength);
    r.field("pickDuration", &Animator::pickDuration);
    r.op("G_pick", &Animator::G_pick);
}

void registerAnimTypes(Registry& r) {
    r.add<Animator>("Animator");
    r.add<HumanoidFigure>("HumanoidFigure");
}

}  // namespace binrun
