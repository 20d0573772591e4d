#pragma once
// SphereCollider: a sphere of `radius` around `center`; the largest axis of the object's scale
// scales it (a sphere stays a sphere).

#include "platform/core/reflection.h"
#include "platform/physics/collider.h"

namespace binrun {

class SphereCollider : public Collider {
  public:
    float radius = 0.5f;

    void setRadius(float newRadius);

    std::string shapeFor(glm::vec3 scale, ColliderShape& out) const override;
    glm::vec4 shapeKey() const override { return {radius, 0.0f, 0.0f, 0.0f}; }

    static void reflect(Reflect<SphereCollider>& r);
};

}  // namespace binrun
