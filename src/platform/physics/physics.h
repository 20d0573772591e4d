#pragma once
// Physics: the queries game code makes of the running scene's physics world.
//
//   if (auto hit = Physics::raycast(pivot, direction, distance, lineOfSightMask)) d = hit->distance;
//
// Directions need not be unit length (they are normalised; a zero direction finds nothing). A ray
// that starts inside a collider does not see that collider; a sphere that starts overlapping one hits
// it at distance 0. Trigger colliders are seen only while `queriesHitTriggers` is on (default off).
// Queries see the bodies as the last physics step left them. Without a physics system (a bare test
// engine) every query finds nothing.

#include <optional>

#include <glm/vec3.hpp>

#include "platform/physics/layer_mask.h"
#include "platform/physics/physics_system.h"

namespace binrun {

class Physics {
  public:
    static std::optional<RaycastHit> raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                             LayerMask mask = LayerMask::all());
    static std::optional<RaycastHit> sphereCast(glm::vec3 origin, float radius, glm::vec3 direction,
                                                float maxDistance, LayerMask mask = LayerMask::all());

    static bool queriesHitTriggers();
    static void setQueriesHitTriggers(bool hit);

    /// Which layers meet (default: all); applies to contacts, triggers and wheels, not to queries.
    static void ignoreLayerCollision(int layerA, int layerB, bool ignore = true);

    /// Brings every body to where its object stands now, instead of within the next steps.
    static void syncTransforms();

    /// The running scene's physics system, or null.
    static PhysicsSystem* system();
};

}  // namespace binrun
