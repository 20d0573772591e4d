#include "platform/ui/canvas.h"

#include "platform/core/engine.h"
#include "platform/ui/ui_system.h"

#include <algorithm>
#include <cmath>

namespace binrun {

float Canvas::scaleFor(float screenWidth, float screenHeight) const {
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screenWidth <= 0 || screenHeight <= 0)
        return 1;
    // Blending the ratios' logarithms keeps the blend symmetric: twice as wide and half as high
    // at 0.5 gives scale 1.
    const float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    const float logW = std::log2(screenWidth / referenceResolution.x);
    const float logH = std::log2(screenHeight / referenceResolution.y);
    return std::exp2(logW + (logH - logW) * m);
}

void Canvas::onEnable() {
    if (UiSystem* ui = engine().system<UiSystem>()) ui->canvasEnabled(*this);
}

void Canvas::onDisable() {
    if (UiSystem* ui = engine().system<UiSystem>()) ui->canvasDisabled(*this);
}

}  // namespace binrun
