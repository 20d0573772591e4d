#pragma once
// Animator: the humanoid rig of a character and its animation.
//
// The skeleton is the object's own hierarchy: each bone of human_bones.h is the first descendant
// (depth first, in child order) of that name; the head is the one named `headBoneName`. Bones are
// looked up again whenever one has gone. A skeleton may lack bones: what is missing is left out.
//
// Once a frame, in the IK pass (docs/frame.md), the animation system runs for each animator:
//   1. the animation step: with `proceduralMotion`, the idle, walk and pick-up motions of
//      HumanoidMotion pose the bones (the walk follows the object's measured speed over the ground);
//   2. the IK goals are cleared, and every component of this object gets onAnimatorIK(layer), where
//      it may set goals (setIKPositionWeight, setIKPosition, ..., setLookAtWeight/Position);
//   3. the IK solve: each limb with a position weight reaches towards its goal with the two-bone
//      solver (knees bend forward, elbows back); a rotation weight turns the hand or foot to the goal
//      rotation (a goal rotation equal to the character's own leaves it in its rest pose); the head
//      turns to the look-at position, within a natural range (70 degrees to each side, 35 up, 45 down).
// Weights are clamped to [0, 1]. The message "G_pick" starts the pick-up gesture.

#include <array>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <string>

#include "platform/anim/human_bones.h"
#include "platform/anim/humanoid_motion.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/reflection.h"

namespace binrun {

class Animator : public Component {
  public:
    Animator() = default;
    Animator(const Animator& other);  // a copy finds its own bones

    std::string headBoneName = "Head";
    bool proceduralMotion = true;
    float strideLength = 1.4f;  // metres per walk cycle (two steps)
    float pickDuration = 1.6f;  // seconds of the pick-up gesture

    // The head bone, or null when the skeleton has none.
    GameObject* headBone() const;
    // A bone, or null when the skeleton has none of that name.
    GameObject* getBoneTransform(HumanBone bone) const;

    // IK goals, for onAnimatorIK. They hold for this frame's solve only.
    void setIKPositionWeight(AvatarIKGoal goal, float weight);
    void setIKRotationWeight(AvatarIKGoal goal, float weight);
    void setIKPosition(AvatarIKGoal goal, const glm::vec3& world);
    void setIKRotation(AvatarIKGoal goal, const glm::quat& world);
    void setLookAtWeight(float weight);
    void setLookAtPosition(const glm::vec3& world);
    float getIKPositionWeight(AvatarIKGoal goal) const { return goals_[index(goal)].positionWeight; }
    float getIKRotationWeight(AvatarIKGoal goal) const { return goals_[index(goal)].rotationWeight; }
    glm::vec3 getIKPosition(AvatarIKGoal goal) const { return goals_[index(goal)].position; }
    glm::quat getIKRotation(AvatarIKGoal goal) const { return goals_[index(goal)].rotation; }
    float lookAtWeight() const { return lookAtWeight_; }
    glm::vec3 lookAtPosition() const { return lookAtPosition_; }

    // The pick-up gesture (also the message "G_pick").
    void G_pick();
    bool picking() const { return motion_.picking(); }
    // Metres per second over the ground, as the walk sees it.
    float groundSpeed() const { return speed_; }
    const HumanoidMotion& motion() const { return motion_; }

    // The three stages of the IK pass, run by the animation system (tests may run them one by one).
    void animationStep(float dt);
    void clearIK();
    void solveIK();

    void onEnable() override;
    void onDisable() override;

    static void reflect(Reflect<Animator>& r);

  private:
    struct Goal {
        float positionWeight = 0.0f, rotationWeight = 0.0f;
        glm::vec3 position{0.0f};
        glm::quat rotation{1, 0, 0, 0};
    };
    struct Bone {
        ObjectRef object;
        glm::quat restRotation{1, 0, 0, 0};  // local
        glm::vec3 restPosition{0.0f};        // local
        glm::quat restFromRoot{1, 0, 0, 0};  // world rotation at rest, relative to the object's
    };
    static int index(AvatarIKGoal goal) { return static_cast<int>(goal); }
    bool bonesValid() const;
    void findBones() const;
    void solveLimb(AvatarIKGoal goal, HumanBone upper, HumanBone lower, HumanBone end,
                   const glm::vec3& bendHint);
    void solveLookAt();

    mutable std::array<Bone, kHumanBoneCount> bones_{};
    mutable bool bonesFound_ = false;
    std::array<Goal, kIKGoalCount> goals_{};
    float lookAtWeight_ = 0.0f;
    glm::vec3 lookAtPosition_{0.0f};
    HumanoidMotion motion_;
    float speed_ = 0.0f;
    glm::vec3 lastPosition_{0.0f};
    bool hasLastPosition_ = false;
};

void registerAnimTypes(Registry& r);

}  // namespace binrun
