#pragma once
// UiHoldButton: an on-screen control read while it is held (steer, throttle, brake).
//
// It is held while at least one pointer that is down is over it: a thumb may press it, or slide
// onto it from elsewhere, and lets go by lifting or sliding off. onDown runs when it becomes held,
// onUp when it stops being held (also when it is deactivated or disabled while held). Hit testing
// treats it like a Button: the topmost widget under the pointer decides.

#include "platform/core/component.h"
#include "platform/core/reflection.h"
#include "platform/ui/event_list.h"

namespace binrun {

class UiHoldButton : public Component {
  public:
    EventList onDown;
    EventList onUp;

    bool held = false;  // kept by the UI system; read it, don't write it

    bool isHeld() const { return held && isActiveAndEnabled(); }

    static void reflect(Reflect<UiHoldButton>& r) {
        r.field("onDown", &UiHoldButton::onDown);
        r.field("onUp", &UiHoldButton::onUp);
        r.op("isHeld", &UiHoldButton::isHeld);
    }
};

}  // namespace binrun
