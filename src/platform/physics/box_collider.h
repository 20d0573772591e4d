#pragma once
// BoxCollider: a box of `size` around `center`, along the object's axes.

#include "platform/core/reflection.h"
#include "platform/physics/collider.h"

namespace binrun {

class BoxCollider : public Collider {
  public:
    glm::vec3 size{1.0f};

    void setSize(glm::vec3 newSize);

    std::string shapeFor(glm::vec3 scale, ColliderShape& out) const override;
    glm::vec4 shapeKey() const override { return {size, 0.0f}; }

    static void reflect(Reflect<BoxCollider>& r);
};

}  // namespace binrun
