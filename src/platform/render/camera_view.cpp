/*
 * Builds left-handed view and projection matrices, with clip depth running from -1 to 1.
 */
#include "platform/render/camera_view.h"

#include <glm/gtc/matrix_transform.hpp>

namespace binrun {

glm::mat4 CameraView::view() const {
    const glm::mat4 world = glm::translate(glm::mat4(1.0f), position) * glm::mat4_cast(rotation);
    return glm::inverse(world);
}

glm::mat4 CameraView::projection(float aspect) const {
    return glm::perspectiveLH_NO(glm::radians(fieldOfView), aspect, nearClip, farClip);
}

void CameraView::lookAt(glm::vec3 eye, glm::vec3 target, glm::vec3 worldUp) {
    // `eye` and `target` must differ, as a zero vector has no direction to normalize.
    position = eye;
    rotation = glm::quatLookAtLH(glm::normalize(target - eye), worldUp);
}

}  // namespace binrun
