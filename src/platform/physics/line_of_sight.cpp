/*
 * Casts one ray and returns the hit's distance, or the full `distance` on a miss.
 */
#include "platform/physics/line_of_sight.h"

#include "platform/physics/physics.h"

namespace binrun {

float lineOfSightDistance(glm::vec3 pivot, glm::vec3 direction, float distance, LayerMask mask) {
    if (auto hit = Physics::raycast(pivot, direction, distance, mask)) return hit->distance;
    return distance;
}

}  // namespace binrun
