/*
 * Makes the collider's shape from its object's mesh triangles, with the scale multiplied into each
 * vertex.
 */
#include "platform/physics/mesh_collider.h"

#include "platform/core/engine.h"
#include "platform/physics/physics_system.h"

namespace binrun {

std::string MeshCollider::shapeFor(glm::vec3 scale, ColliderShape& out) const {
    auto* system = gameObject().engine().system<PhysicsSystem>();
    // Preset because without a system meshFor is not called to explain the failure.
    std::string error = "no physics system";
    std::optional<MeshShape> mesh = system ? system->meshFor(gameObject(), error) : std::nullopt;
    if (!mesh) return error;
    for (glm::vec3& v : mesh->vertices) v *= scale;
    out = std::move(*mesh);
    return "";
}

void MeshCollider::reflect(Reflect<MeshCollider>& r) {
    // Leaves "center" out, since shapeFor does not use it.
    reflectCommon(r, false);
}

}  // namespace binrun
