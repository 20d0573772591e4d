/*
 * Passes each static call to the physics system of the engine that is current at that moment, and
 * falls back to an empty or false answer when there is none.
 */
#include "platform/physics/physics.h"

#include "platform/core/engine.h"

namespace binrun {

// Looked up anew on each call, so no pointer kept here can outlive its engine.
PhysicsSystem* Physics::system() {
    Engine* engine = Engine::current();
    return engine ? engine->system<PhysicsSystem>() : nullptr;
}

std::optional<RaycastHit> Physics::raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                           LayerMask mask) {
    PhysicsSystem* s = system();
    return s ? s->raycast(origin, direction, maxDistance, mask) : std::nullopt;
}

std::optional<RaycastHit> Physics::sphereCast(glm::vec3 origin, float radius, glm::vec3 direction,
                                              float maxDistance, LayerMask mask) {
    PhysicsSystem* s = system();
    return s ? s->sphereCast(origin, radius, direction, maxDistance, mask) : std::nullopt;
}

bool Physics::queriesHitTriggers() {
    PhysicsSystem* s = system();
    return s && s->world().queriesHitTriggers();
}

// Without a system the setting is dropped, not kept for a later one.
void Physics::setQueriesHitTriggers(bool hit) {
    if (PhysicsSystem* s = system()) s->world().setQueriesHitTriggers(hit);
}

// The flag turns round on the way: ignore = true becomes setLayersCollide(a, b, false).
void Physics::ignoreLayerCollision(int layerA, int layerB, bool ignore) {
    if (PhysicsSystem* s = system()) s->world().setLayersCollide(layerA, layerB, !ignore);
}

void Physics::syncTransforms() {
    if (PhysicsSystem* s = system()) s->syncTransforms();
}

}  // namespace binrun
