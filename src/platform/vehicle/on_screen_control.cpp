/*
 * Keeps the control listed with the vehicle kit from awake to destroy, and reports each hold
 * change to the input. An engine without a kit skips the listing.
 */
#include "platform/vehicle/on_screen_control.h"

#include "platform/core/engine.h"
#include "platform/vehicle/vehicle_kit.h"

namespace binrun {

void OnScreenControl::onAwake() {
    if (auto* kit = engine().system<VehicleKit>()) kit->addControl(*this);
}

void OnScreenControl::setHeld(bool held) {
    // Being a named local, heard lives until held_ has been set.
    const Input::Hearing heard = engine().input().hear(InputEvent::hold(control, held));
    held_ = held;
}

void OnScreenControl::onDestroy() {
    if (auto* kit = engine().system<VehicleKit>()) kit->removeControl(*this);
}

void OnScreenControl::reflect(Reflect<OnScreenControl>& r) {
    r.field("control", &OnScreenControl::control);
    r.op("setHeld", &OnScreenControl::setHeld);
}

}  // namespace binrun
