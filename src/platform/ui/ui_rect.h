#pragma once
// UiRect: where a widget sits inside its parent's rectangle.
//
// UI space is y down everywhere: (0, 0) is the top-left corner, x grows to the right and y grows
// downwards, in the canvas's reference units (a 1280 x 720 canvas unless it says otherwise).
//   anchorMin, anchorMax  corners of the anchor box, as fractions (0..1) of the parent's rectangle:
//                         (0, 0) is the parent's top-left, (1, 1) its bottom-right.
//   pivot                 the point of the widget (fractions of its own size, (0, 0) top-left) that
//                         anchoredPosition places; scaling the object scales about it.
//   sizeDelta             the widget's size minus the anchor box's size (with anchorMin == anchorMax
//                         it is simply the size).
//   anchoredPosition      the pivot's offset from the anchor box's pivot point.
// An object under a canvas without a UiRect fills its parent's rectangle.

#include <glm/vec2.hpp>

#include "platform/core/component.h"
#include "platform/core/reflection.h"

namespace binrun {

// A rectangle: x, y of the top-left corner, width and height (y down).
struct UiBox {
    float x = 0, y = 0, w = 0, h = 0;
    bool contains(float px, float py) const { return px >= x && px < x + w && py >= y && py < y + h; }
    bool operator==(const UiBox&) const = default;
};

class UiRect : public Component {
  public:
    glm::vec2 anchorMin{0.5f, 0.5f};
    glm::vec2 anchorMax{0.5f, 0.5f};
    glm::vec2 pivot{0.5f, 0.5f};
    glm::vec2 sizeDelta{100, 100};
    glm::vec2 anchoredPosition{0, 0};

    // The widget's rectangle inside `parent` (same units), before any scale of the object.
    UiBox place(const UiBox& parent) const;
    // The pivot's position for that rectangle.
    glm::vec2 pivotPoint(const UiBox& placed) const {
        return {placed.x + pivot.x * placed.w, placed.y + pivot.y * placed.h};
    }

    static void reflect(Reflect<UiRect>& r) {
        r.field("anchorMin", &UiRect::anchorMin);
        r.field("anchorMax", &UiRect::anchorMax);
        r.field("pivot", &UiRect::pivot);
        r.field("sizeDelta", &UiRect::sizeDelta);
        r.field("anchoredPosition", &UiRect::anchoredPosition);
    }
};

}  // namespace binrun
