#pragma once
// How far a camera may stand from its pivot along `direction` (unit length) before something on
// `mask` comes between: `distance`, or the distance to the first collider the ray meets. The chase
// camera and the walking camera both pull in to it.

#include <glm/vec3.hpp>

#include "platform/physics/layer_mask.h"

namespace binrun {

float lineOfSightDistance(glm::vec3 pivot, glm::vec3 direction, float distance, LayerMask mask);

}  // namespace binrun
