#pragma once
// UiWidget: one widget as it is shown this frame — where (in screen pixels) and what to draw, copied
// out of its components so drawing needs nothing else. Made by UiSystem in draw order.

#include <string>

#include "platform/core/color.h"
#include "platform/core/handle.h"
#include "platform/ui/ui_rect.h"

namespace binrun {

enum class UiWidgetType { Image, Text, Button, HoldButton };
const char* uiWidgetTypeName(UiWidgetType type);

struct UiWidget {
    ObjectRef object;
    std::string path;
    UiWidgetType type = UiWidgetType::Image;  // the object's main widget: a button over its image
    UiBox rect;                               // screen pixels, origin top-left, y down
    float scale = 1;    // screen pixels per reference unit here (canvas scale x object scale)
    int sortOrder = 0;  // of the canvas group it draws in

    // The picture (an enabled Image on the object). A Button on the same object tints it and swaps
    // in its pressed or disabled sprite, as the button's state asks.
    bool hasImage = false;
    std::string sprite;  // assets/sprites/NAME.png; empty = a plain rectangle of `color`
    Color color;
    float fillAmount = 1;
    int fillMethod = 0;  // 0 none, 1 horizontal, 2 radial (clockwise from the top)

    // The label (an enabled Text on the object), drawn over the picture.
    bool hasText = false;
    std::string text;
    float fontPixels = 0;  // fontSize x scale
    Color textColor;
    int alignment = 1;  // 0 left, 1 centre, 2 right
    bool bold = false;

    // Pointer state.
    bool isButton = false;  // a Button (clickable) or a UiHoldButton
    bool interactable = true;
    bool pressed = false;        // a pointer holds it now
    bool raycastTarget = false;  // catches pointers (and so blocks what lies below)
};

}  // namespace binrun
