#pragma once
// Canvas: the root of a screen-space UI. Widgets (Text, Image, Button, UiHoldButton) are shown only
// on an object under an enabled Canvas of an active object.
//
// A top-level canvas covers the whole screen. Its layout is in reference units: the screen is
// scaled from referenceResolution by "match width or height" — the scale is the geometric blend
// of width ratio and height ratio, matchWidthOrHeight 0 following the width, 1 the height, 0.5
// halfway (the same on a 1280 x 720 and a 2560 x 1440 screen; a taller phone shows more height).
// A canvas under another canvas is laid out like any widget of its parent and uses the top-level
// canvas's scale; its own widgets draw as one group, groups in ascending sortOrder (ties in
// hierarchy order, so a nested canvas draws over its parent's widgets).

#include <glm/vec2.hpp>

#include "platform/core/component.h"
#include "platform/core/reflection.h"

namespace binrun {

class Canvas : public Component {
  public:
    int sortOrder = 0;
    glm::vec2 referenceResolution{1280, 720};
    float matchWidthOrHeight = 0.5f;

    // Pixels per reference unit on a screen of that size.
    float scaleFor(float screenWidth, float screenHeight) const;

    // Enabled canvases announce themselves to the UI system, so layout never walks the rest of the scene.
    void onEnable() override;
    void onDisable() override;

    static void reflect(Reflect<Canvas>& r) {
        r.field("sortOrder", &Canvas::sortOrder);
        r.field("referenceResolution", &Canvas::referenceResolution);
        r.field("matchWidthOrHeight", &Canvas::matchWidthOrHeight);
    }
};

}  // namespace binrun
