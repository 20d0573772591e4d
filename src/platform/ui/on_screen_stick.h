#pragma once
// OnScreenStick: the touch scheme's thumb stick. Put it beside a UiHoldButton (the area the thumb may
// press and roam in, held as long as the thumb stays on it); its value is where the thumb is from the
// area's centre, -1..1 each way (x to the right, y away from the player, i.e. up the screen), full
// at `reach` of the half size and never longer than 1. Its first child, the knob, is drawn there.
// Outside the touch scheme (control scheme 1 of the vehicle kit's settings) it is not drawn and
// takes no touches.

#include <glm/vec2.hpp>

#include "platform/core/component.h"
#include "platform/core/reflection.h"

namespace binrun {

class OnScreenStick : public Component {
  public:
    float reach = 0.6f;  ///< the part of the half size that gives a full push

    glm::vec2 value() const { return isActiveAndEnabled() ? value_ : glm::vec2(0.0f); }

    void onUpdate() override;
    void onDisable() override;

    static void reflect(Reflect<OnScreenStick>& r);

  private:
    void placeKnob();
    glm::vec2 value_{0.0f};
};

}  // namespace binrun
