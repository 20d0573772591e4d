/*
 * Projects a world point to screen fractions in the late update and writes the result to the
 * UiRect on the same object. The anchor starts off the screen and is replaced only when target,
 * camera, depth and distance all pass.
 */
#include "platform/ui/ui_world_anchor.h"

#include <glm/geometric.hpp>
#include <glm/vec4.hpp>

#include "platform/core/engine.h"
#include "platform/render/camera.h"
#include "platform/ui/ui_rect.h"
#include "platform/ui/ui_system.h"

namespace binrun {

void UiWorldAnchor::onLateUpdate() {
    UiRect* rect = getComponent<UiRect>();
    if (!rect) return;
    glm::vec2 anchor{-1, -1};  // off the screen
    const Camera* camera = camera_.get();
    if (!camera || !camera->gameObject().activeInHierarchy() || camera->gameObject().tag != "MainCamera") {
        camera_ = Camera::main();
        camera = camera_.get();
    }
    if (target && camera) {
        const UiSystem* ui = engine().system<UiSystem>();
        // The casts matter: 1280 / 720 in whole numbers would give 1.
        const float aspect = ui ? static_cast<float>(ui->settings().screenWidth) /
                                      static_cast<float>(ui->settings().screenHeight)
                                : 16.0f / 9.0f;
        const CameraView view = camera->view();
        const glm::vec3 point = target->position() + offset;
        const glm::vec4 clip = view.projection(aspect) * view.view() * glm::vec4(point, 1.0f);
        // Tested before the divide below: a point behind the camera has a negative w and would
        // land mirrored on the screen.
        if (clip.w > 0.01f && glm::distance(view.position, point) <= maxDistance) {
            const glm::vec2 ndc{clip.x / clip.w, clip.y / clip.w};
            // The view's centre (0, 0) becomes (0.5, 0.5), and its top edge, y = 1, becomes 0.
            anchor = {0.5f + 0.5f * ndc.x, 0.5f - 0.5f * ndc.y};  // UI space is y down
        }
    }
    rect->anchorMin = rect->anchorMax = anchor;
}

}  // namespace binrun
