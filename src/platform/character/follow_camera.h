#pragma once
// FollowCamera: the camera for walking indoors. It looks down at `Angle` over a pivot `height` above
// the character from `distance` behind, pulled in to the first thing on `lineOfSightMask` between
// the pivot and itself (the chase camera's line-of-sight correction) less `margin`, so walls and door
// frames never hide the character. While the character walks away from it or across, it swings
// round behind after the heading (`smooth` seconds); walking towards it, it holds its heading and
// backs away, so the character never spins round with it. Where what blocks it would press it into
// the character's back (a wall just behind, outdoors beside the house), it rises over it, up to
// `maxAngle`, and settles back to `Angle` when the way is clear; so it does where a wall between
// hides the character's legs though the pivot over its head is in sight. It runs after every frame.

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/reflection.h"
#include "platform/physics/layer_mask.h"

namespace binrun {

class FollowCamera : public Component {
  public:
    ObjectRef target;
    float distance = 4.2f;
    float height = 1.5f;
    float Angle = 22.0f;
    float smooth = 0.45f;
    float margin = 0.25f;
    float maxAngle = 75.0f;
    LayerMask lineOfSightMask;

    void onStart() override;
    void onLateUpdate() override;
    /// Straight behind the target, with no smoothing (at start and after a jump through a portal).
    void snap();

    static void reflect(Reflect<FollowCamera>& r);

  private:
    void place(float yaw, float dt);
    float clearance(float pitch, float yaw) const;
    // Whether the character's legs are out of sight of the camera standing `clear` back at `pitch`.
    bool legsHidden(float pitch, float yaw, float clear) const;
    float yawVelocity_ = 0.0f;
    float pitch_ = 0.0f;
    float pitchVelocity_ = 0.0f;
    glm::vec3 lastTarget_{0.0f};
};

}  // namespace binrun
