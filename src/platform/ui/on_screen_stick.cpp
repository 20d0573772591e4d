/*
 * Turns the position of the pointer on a hold area into a stick value, once per update. The UI
 * system supplies the held state, the pointer and the area's rectangle, the last two in screen
 * pixels; the knob is then placed from the value in reference units.
 */
#include "platform/ui/on_screen_stick.h"

#include <glm/geometric.hpp>

#include "platform/core/engine.h"
#include "platform/ui/image.h"
#include "platform/ui/ui_hold_button.h"
#include "platform/ui/ui_rect.h"
#include "platform/ui/ui_system.h"
#include "platform/vehicle/vehicle_kit_settings.h"

namespace binrun {

void OnScreenStick::onUpdate() {
    value_ = glm::vec2(0.0f);
    // Only the touch scheme has a stick on the screen; the others leave its corner free.
    const VehicleKitSettings* kit = VehicleKitSettings::instance();
    const bool touch = kit && kit->controlScheme == VehicleKitSettings::Mobile;
    if (Image* image = getComponent<Image>()) image->setEnabled(touch);
    if (UiHoldButton* area = getComponent<UiHoldButton>()) area->setEnabled(touch);
    // Compared first so that setActive is called on a change of scheme, not in each update.
    if (GameObject* knob = gameObject().child(0); knob && knob->activeSelf() != touch) knob->setActive(touch);
    const UiHoldButton* hold = getComponent<UiHoldButton>();
    UiSystem* ui = engine().system<UiSystem>();
    const UiWidget* widget = ui && hold && hold->isHeld() ? ui->widgetOf(gameObject()) : nullptr;
    if (widget)
        if (auto at = ui->pointerHolding(*hold)) {
            const UiBox& r = widget->rect;
            // A 200 pixel wide area with reach 0.6 has half.x = 60, so a thumb 30 pixels right of
            // the centre gives x = 0.5.
            const glm::vec2 half(r.w * 0.5f * reach, r.h * 0.5f * reach);
            if (half.x > 0.0f && half.y > 0.0f) {
                glm::vec2 v((at->x - (r.x + r.w * 0.5f)) / half.x, -(at->y - (r.y + r.h * 0.5f)) / half.y);
                if (glm::length(v) > 1.0f) v = glm::normalize(v);
                value_ = v;
            }
        }
    placeKnob();
}

void OnScreenStick::onDisable() {
    value_ = glm::vec2(0.0f);
    placeKnob();
}

void OnScreenStick::placeKnob() {
    GameObject* knob = gameObject().child(0);
    UiRect* own = getComponent<UiRect>();
    UiRect* rect = knob ? knob->getComponent<UiRect>() : nullptr;
    if (!rect || !own) return;
    // The y sign flips back because UI space is y down. sizeDelta stands for the area's size,
    // which holds when its anchors coincide.
    rect->anchoredPosition = glm::vec2(value_.x, -value_.y) * own->sizeDelta * 0.5f * reach;
}

void OnScreenStick::reflect(Reflect<OnScreenStick>& r) {
    r.field("reach", &OnScreenStick::reach);
}

}  // namespace binrun
