#pragma once
// One widget as the window draws it, in screen pixels: origin at the top left, y down. The UI layer
// lays its widgets out (scaled from its 1280 x 720 reference) and lists the visible ones in drawing
// order, back to front.

#include <string>

#include "platform/core/color.h"

namespace binrun {

struct UiDrawItem {
    enum class Kind { Image, Text };
    Kind kind = Kind::Image;
    float x = 0, y = 0, width = 0, height = 0;
    Color color{1, 1, 1, 1};

    // Image: a sprite (assets/sprites/NAME.png) or, with none, a plain rectangle in `color`.
    std::string sprite;
    float fillAmount = 1;  // 0..1
    int fillMethod = 0;    // 0 none, 1 horizontal (from the left), 2 radial (clockwise from the top)

    // Text: white DejaVu Sans with a soft dark shadow, wrapped to the rect's width.
    std::string text;
    float fontPixels = 32;
    int alignment = 1;  // 0 left, 1 centre, 2 right (vertically always centred)
    bool bold = false;
};

}  // namespace binrun
