#pragma once
// The bones of a humanoid skeleton and the four limb goals of the IK pass. A skeleton is an object
// hierarchy; each bone is found by its name (the head by the animator's `headBoneName`).

#include <array>
#include <string_view>

namespace binrun {

enum class HumanBone {
    Hips,
    Spine,
    Head,
    LeftUpperArm,
    LeftLowerArm,
    LeftHand,
    RightUpperArm,
    RightLowerArm,
    RightHand,
    LeftUpperLeg,
    LeftLowerLeg,
    LeftFoot,
    RightUpperLeg,
    RightLowerLeg,
    RightFoot,
};
inline constexpr int kHumanBoneCount = 15;

inline constexpr std::array<std::string_view, kHumanBoneCount> kHumanBoneNames = {
    "Hips",         "Spine",         "Head",          "LeftUpperArm",  "LeftLowerArm",
    "LeftHand",     "RightUpperArm", "RightLowerArm", "RightHand",     "LeftUpperLeg",
    "LeftLowerLeg", "LeftFoot",      "RightUpperLeg", "RightLowerLeg", "RightFoot"};

constexpr int boneIndex(HumanBone b) {
    return static_cast<int>(b);
}

// The limb goals, numbered as the game's scenes know them.
enum class AvatarIKGoal { LeftFoot = 0, RightFoot = 1, LeftHand = 2, RightHand = 3 };
inline constexpr int kIKGoalCount = 4;

}  // namespace binrun
