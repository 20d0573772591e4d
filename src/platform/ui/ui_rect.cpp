#include "platform/ui/ui_rect.h"

namespace binrun {

UiBox UiRect::place(const UiBox& parent) const {
    const float ax0 = parent.x + anchorMin.x * parent.w, ax1 = parent.x + anchorMax.x * parent.w;
    const float ay0 = parent.y + anchorMin.y * parent.h, ay1 = parent.y + anchorMax.y * parent.h;
    UiBox b;
    b.w = (ax1 - ax0) + sizeDelta.x;
    b.h = (ay1 - ay0) + sizeDelta.y;
    // The anchor box's pivot point, moved by anchoredPosition, is where the widget's pivot lands.
    const float px = ax0 + (ax1 - ax0) * pivot.x + anchoredPosition.x;
    const float py = ay0 + (ay1 - ay0) * pivot.y + anchoredPosition.y;
    b.x = px - pivot.x * b.w;
    b.y = py - pivot.y * b.h;
    return b;
}

}  // namespace binrun
