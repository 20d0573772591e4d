#pragma once
// The camera the frame is drawn from. The world is left-handed like the game's scenes: +X right, +Y up,
// +Z forward; a camera looks along rotation * (0, 0, 1). Field of view is vertical, in degrees.

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

namespace binrun {

struct CameraView {
    glm::vec3 position{0.0f, 2.0f, -10.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    float fieldOfView = 60.0f;
    float nearClip = 0.3f;
    float farClip = 1000.0f;

    glm::vec3 forward() const { return rotation * glm::vec3(0, 0, 1); }
    glm::vec3 up() const { return rotation * glm::vec3(0, 1, 0); }
    glm::vec3 right() const { return rotation * glm::vec3(1, 0, 0); }

    // World to camera space (camera space keeps +Z forward).
    glm::mat4 view() const;
    // Camera space to clip space for a picture of the given width / height.
    glm::mat4 projection(float aspect) const;

    // Places the camera at `eye` looking at `target` (`up` must not be parallel to the line of sight).
    void lookAt(glm::vec3 eye, glm::vec3 target, glm::vec3 worldUp = {0, 1, 0});
};

}  // namespace binrun
