#include "effects/drawn_wheel.h"

#include "platform/core/engine.h"
#include "platform/core/game_object.h"

void DrawnWheel::onLateUpdate() {
    // The simulated wheels do not steer at the back, so the rear one's turn is the truck's and the spin.
    if (like && engine().shown()) gameObject().setRotation(like->rotation());
}
