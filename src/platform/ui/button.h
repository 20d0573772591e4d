#pragma once
// Button: a clickable UI element. A click runs onClick in order. Looks: the sprites or colours the
// drawing uses when normal, pressed and not interactable.

#include "platform/core/color.h"
#include "platform/core/component.h"
#include "platform/core/reflection.h"
#include "platform/ui/event_list.h"
#include "platform/ui/sprite.h"

namespace binrun {

class Button : public Component {
  public:
    bool interactable = true;
    EventList onClick;
    Color normalColor{1, 1, 1, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    SpriteRef pressedSprite;
    SpriteRef disabledSprite;

    bool pressed = false;  // a pointer that went down on it is over it now (kept by the UI system)

    // A click as a player makes it: refused (false) when the button is inactive, disabled or not
    // interactable.
    bool click();

    static void reflect(Reflect<Button>& r) {
        r.field("interactable", &Button::interactable);
        r.field("onClick", &Button::onClick);
        r.field("normalColor", &Button::normalColor);
        r.field("pressedColor", &Button::pressedColor);
        r.field("disabledColor", &Button::disabledColor);
        r.field("pressedSprite", &Button::pressedSprite);
        r.field("disabledSprite", &Button::disabledSprite);
        r.op("click", &Button::click);
    }
};

}  // namespace binrun
