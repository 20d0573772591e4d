/*
 * Keeps the capsule round under uneven scale by taking the larger of x and z: scale (2, 3, -4)
 * turns radius 0.5 into 2.
 */
#include "platform/physics/capsule_collider.h"

#include <algorithm>
#include <cmath>

namespace binrun {

std::string CapsuleCollider::shapeFor(glm::vec3 scale, ColliderShape& out) const {
    out = CapsuleShape{radius * std::max(std::abs(scale.x), std::abs(scale.z)), height * std::abs(scale.y)};
    return "";
}

void CapsuleCollider::reflect(Reflect<CapsuleCollider>& r) {
    reflectCommon(r);
    r.field("radius", &CapsuleCollider::radius);
    r.field("height", &CapsuleCollider::height);
}

}  // namespace binrun
