#pragma once
// CapsuleCollider: a capsule standing along the object's Y axis, `height` tip to tip. The Y scale
// stretches the height, the larger of the X and Z scales the radius.

#include "platform/core/reflection.h"
#include "platform/physics/collider.h"

namespace binrun {

class CapsuleCollider : public Collider {
  public:
    float radius = 0.5f;
    float height = 2.0f;

    std::string shapeFor(glm::vec3 scale, ColliderShape& out) const override;
    glm::vec4 shapeKey() const override { return {radius, height, 0.0f, 0.0f}; }

    static void reflect(Reflect<CapsuleCollider>& r);
};

}  // namespace binrun
