#pragma once
// HumanoidMotion: the procedural motions of a humanoid figure. It keeps the clock of the idle sway,
// the phase of the walk cycle and the pick-up gesture, and gives the pose of the moment as a turn of
// each bone away from its rest pose, and an offset of the hips.
//
// - Idle: a slow breath through the spine, arms hanging a little away from the body.
// - Walk: blends in with the speed; the cycle advances one stride (two steps) per `strideLength`
//   metres, and the swing of legs and arms, the knee lift and the hips' bob grow with the speed.
// - Pick-up: a bow, bent knees and both arms reaching forward and down, then back up, over
//   `pickDuration` seconds, on top of whatever else runs.
//
// Turns are Euler degrees about the bone's own axes (x pitch, y yaw, z roll; a rest pose with every
// bone unrotated, +Y up, +Z forward).

#include <array>
#include <glm/vec3.hpp>

#include "platform/anim/human_bones.h"

namespace binrun {

struct HumanoidPose {
    std::array<glm::vec3, kHumanBoneCount> turn{};  // degrees, per bone
    glm::vec3 hipsOffset{0.0f};                     // metres, in the hips' parent space
};

class HumanoidMotion {
  public:
    float strideLength = 1.4f;  // metres per walk cycle
    float pickDuration = 1.6f;  // seconds

    // Advances by `dt` seconds of game time at `speed` metres per second over the ground.
    void advance(float dt, float speed);
    void startPick() { pickTime_ = 0.0f; }
    bool picking() const { return pickTime_ >= 0.0f; }
    float walkWeight() const { return walkWeight_; }
    float phase() const { return phase_; }

    HumanoidPose pose() const;

  private:
    float clock_ = 0.0f;  // seconds, for the idle sway
    float phase_ = 0.0f;  // walk cycle, 0..1
    float speed_ = 0.0f;  // metres per second, as last advanced
    float walkWeight_ = 0.0f;
    float pickTime_ = -1.0f;  // seconds into the gesture; negative when none runs
};

}  // namespace binrun
