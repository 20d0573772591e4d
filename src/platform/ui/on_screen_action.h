#pragma once
// OnScreenAction: an on-screen button that stands for a named action of the input map (the HUD's
// pick-up button is "PickUp"). Bind its `press` in the Button's click list: the action then reads as
// pressed, in that frame and in the next physics step, as if a key bound to it had been tapped.

#include <string>

#include "platform/core/component.h"
#include "platform/core/reflection.h"

namespace binrun {

class OnScreenAction : public Component {
  public:
    std::string action = "PickUp";

    void press();

    static void reflect(Reflect<OnScreenAction>& r) {
        r.field("action", &OnScreenAction::action);
        r.op("press", &OnScreenAction::press);
    }
};

}  // namespace binrun
