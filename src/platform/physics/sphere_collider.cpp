/*
 * Turns a radius and the object's scale into a sphere shape, and reports radius changes made
 * through the setter to the collider base.
 */
#include "platform/physics/sphere_collider.h"

#include <algorithm>
#include <cmath>

namespace binrun {

void SphereCollider::setRadius(float newRadius) {
    radius = newRadius;
    changed();
}

std::string SphereCollider::shapeFor(glm::vec3 scale, ColliderShape& out) const {
    // Absolute values keep mirrored scales positive: radius 0.5 at scale (2,-3,1) gives 1.5.
    const float s = std::max({std::abs(scale.x), std::abs(scale.y), std::abs(scale.z)});
    out = SphereShape{radius * s};
    return "";
}

void SphereCollider::reflect(Reflect<SphereCollider>& r) {
    reflectCommon(r);
    r.field("radius", &SphereCollider::radius);
}

}  // namespace binrun
