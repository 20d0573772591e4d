#pragma once
// OnScreenControl: one on-screen driving button of control scheme 1. `control` is "SteerLeft",
// "SteerRight", "Accelerate" or "Brake". The UI sets the held state from the pointer or touch that
// holds the button (setHeld); the vehicle kit reads it, and shows the control's object only in
// scheme 1 (so author it active: the kit hides it until then).

#include <string>

#include "platform/core/component.h"
#include "platform/core/reflection.h"

namespace binrun {

class OnScreenControl : public Component {
  public:
    std::string control = "Accelerate";

    /// Held from outside (the console) it is an event the Input hears; held by the UI it follows from one.
    void setHeld(bool held);
    /// Held, and on an active object while enabled.
    bool held() const { return held_ && isActiveAndEnabled(); }

    void onAwake() override;
    void onDisable() override { held_ = false; }
    void onDestroy() override;

    static void reflect(Reflect<OnScreenControl>& r);

  private:
    bool held_ = false;
};

}  // namespace binrun
