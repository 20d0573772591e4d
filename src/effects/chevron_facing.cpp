#include "effects/chevron_facing.h"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/mat3x3.hpp>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/render/camera.h"

void ChevronFacing::onLateUpdate() {
    if (!engine().shown()) return;  // nobody looks at it
    const binrun::Camera* camera = binrun::Camera::main();
    if (!camera) return;
    binrun::GameObject& chevron = gameObject();
    const binrun::GameObject* pointer = chevron.parent();
    glm::vec3 heading = pointer ? pointer->forward() : chevron.forward();
    heading.y = 0.0f;
    const glm::vec3 toCamera = camera->gameObject().position() - chevron.position();
    // Straight above or below its target, or with the camera inside it: keep the last turn.
    if (glm::length(heading) < 1e-4f || glm::length(toCamera) < 1e-4f) return;
    heading = glm::normalize(heading);
    const glm::vec3 leaning = glm::vec3(0.0f, 1.0f, 0.0f) + lean * glm::normalize(toCamera);
    if (glm::length(leaning) < 1e-4f) return;
    const glm::vec3 face = glm::normalize(leaning);
    // The tip is the heading laid into the face's plane.
    const glm::vec3 tip = heading - glm::dot(heading, face) * face;
    if (glm::length(tip) < 1e-4f) return;
    chevron.setRotation(
        glm::quat_cast(glm::mat3(glm::cross(face, glm::normalize(tip)), face, glm::normalize(tip))));
}
