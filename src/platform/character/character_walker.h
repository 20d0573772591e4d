#pragma once
// CharacterWalker: the player's hands on a walking character. It reads the same controls as the
// truck (Throttle and Brake walk ahead and back, SteerLeft and SteerRight to the sides: keys, the
// gamepad's left stick and pad) and the touch scheme's on-screen stick, takes "ahead" as away from
// the `view` camera, turns the character towards where it walks and moves it through its
// CharacterController every physics step. The autopilot holds the same stick through
// setAutopilotStick. With `controlsOn` false it stands (and still falls).

#include <glm/vec2.hpp>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/reflection.h"

namespace binrun {

class CharacterWalker : public Component {
  public:
    float walkSpeed = 3.2f;    ///< m/s at a full push
    float turnSpeed = 540.0f;  ///< degrees a second
    ObjectRef view;   ///< the camera the controls are read against; none: the character's own heading
    ObjectRef stick;  ///< the on-screen stick (an OnScreenStick), optional
    bool controlsOn = true;

    /// The push held now: x to the right, y ahead, length up to 1.
    glm::vec2 heldStick() const;
    /// The autopilot's push, used instead of the player's until clearAutopilotStick().
    void setAutopilotStick(glm::vec2 push);
    void clearAutopilotStick() { autopilotOn_ = false; }

    void onFixedUpdate() override;

    static void reflect(Reflect<CharacterWalker>& r);

  private:
    glm::vec2 autopilot_{0.0f};
    bool autopilotOn_ = false;
};

}  // namespace binrun
