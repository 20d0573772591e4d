/*
 * Creates the global settings after a delay and keeps the on-screen controls' visibility in step
 * with the control scheme. Both happen in frameEnd, so a control added during a frame is shown or
 * hidden when that frame ends.
 */
#include "platform/vehicle/vehicle_kit.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/vehicle/on_screen_control.h"

namespace binrun {

VehicleKitSettings* VehicleKitSettings::instance() {
    Engine* engine = Engine::current();
    VehicleKit* kit = engine ? engine->system<VehicleKit>() : nullptr;
    return kit ? kit->settings() : nullptr;
}

void VehicleKit::controllerStarted(Engine& engine) {
    // Only the first start sets the time; later controllers neither postpone it nor replace
    // existing settings.
    if (!settings_ && !due_) due_ = engine.time().unscaledTime + kSettingsDelay;
}

void VehicleKit::frameEnd(Engine& engine) {
    // The small tolerance keeps floating-point rounding from delaying the settings by a frame.
    if (due_ && engine.time().unscaledTime >= *due_ - 1e-9) {
        settings_.emplace();
        due_.reset();
    }
    // Drops references to controls that no longer exist, so the loop below can dereference each
    // one.
    std::erase_if(controls_, [](const Ref<OnScreenControl>& c) { return !c; });
    const int scheme = controlScheme();
    if (scheme == shownScheme_) return;
    shownScheme_ = scheme;
    for (const Ref<OnScreenControl>& c : controls_)
        c->gameObject().setActive(scheme == VehicleKitSettings::Mobile);
}

void VehicleKit::addControl(OnScreenControl& control) {
    controls_.push_back(Ref<OnScreenControl>(&control));
    shownScheme_ = -1;  // show or hide the newcomer at the end of the frame
}

void VehicleKit::removeControl(OnScreenControl& control) {
    std::erase_if(controls_, [&](const Ref<OnScreenControl>& c) { return c.id() == control.id(); });
}

bool VehicleKit::held(std::string_view control) const {
    if (controlScheme() != VehicleKitSettings::Mobile) return false;
    return std::any_of(controls_.begin(), controls_.end(), [&](const Ref<OnScreenControl>& c) {
        const OnScreenControl* p = c.get();
        return p && p->control == control && p->held();
    });
}

}  // namespace binrun
