#pragma once
// MeshCollider: the triangles of the object's own mesh, for static scenery (ramps, odd buildings).
// The mesh comes from the physics system's mesh source (see collider_mesh_source.h): by default the
// built-in mesh named by the object's MeshRenderer. An object without a mesh gets no body and one log
// line; a mesh collider on a moving body is refused the same way.

#include "platform/core/reflection.h"
#include "platform/physics/collider.h"

namespace binrun {

class MeshCollider : public Collider {
  public:
    std::string shapeFor(glm::vec3 scale, ColliderShape& out) const override;
    glm::vec4 shapeKey() const override { return {}; }

    static void reflect(Reflect<MeshCollider>& r);
};

}  // namespace binrun
