/*
 * Halves the scaled `size` into a box shape, dropping signs so that mirroring works: size 2 at
 * scale -3 gives 3.
 */
#include "platform/physics/box_collider.h"

#include <glm/common.hpp>

namespace binrun {

void BoxCollider::setSize(glm::vec3 newSize) {
    size = newSize;
    changed();
}

std::string BoxCollider::shapeFor(glm::vec3 scale, ColliderShape& out) const {
    out = BoxShape{glm::abs(size * scale) * 0.5f};
    return "";
}

void BoxCollider::reflect(Reflect<BoxCollider>& r) {
    reflectCommon(r);
    r.field("size", &BoxCollider::size);
}

}  // namespace binrun
