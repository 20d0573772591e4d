/*
 * Packs a camera component's lens settings and its object's pose into a CameraView.
 */
#include "platform/render/camera.h"

#include <algorithm>

#include "platform/core/engine.h"

namespace binrun {

CameraView Camera::view() const {
    CameraView v;
    v.position = gameObject().position();
    v.rotation = gameObject().rotation();
    v.fieldOfView = std::clamp(fieldOfView, 1.0f, 179.0f);
    v.nearClip = std::max(nearClip, 0.01f);
    // Measured from the clamped near plane: near 0 and far 0 give 0.01 and 0.02.
    v.farClip = std::max(farClip, v.nearClip + 0.01f);
    return v;
}

Camera* Camera::main() {
    Engine* e = Engine::current();
    GameObject* o = e ? e->findWithTag("MainCamera") : nullptr;
    return o ? o->getComponent<Camera>() : nullptr;
}

}  // namespace binrun
