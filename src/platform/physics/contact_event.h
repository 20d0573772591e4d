#pragma once

#include <cstdint>

#include <glm/glm.hpp>

#include "platform/physics/body_id.h"

namespace binrun {

enum class ContactKind {
    TriggerEnter,
    TriggerStay,
    TriggerExit,
    CollisionEnter,
    CollisionStay,
    CollisionExit,
};

/// One contact report, produced after a physics step and handed out by `PhysicsWorld::drainEvents()`.
///
/// For trigger reports body A is always the trigger. For collision reports A is the body added first
/// (the lower slot). Enter comes on the first step two colliders touch, Stay on every later step while
/// they still touch, Exit on the first step they no longer do, or when either of them is disabled or
/// removed (then it carries the last seen point).
struct ContactEvent {
    ContactKind kind = ContactKind::TriggerEnter;
    BodyId bodyA;
    BodyId bodyB;
    std::uint64_t keyA = 0;  ///< the user keys given when the bodies were added
    std::uint64_t keyB = 0;
    int layerA = 0;
    int layerB = 0;
    glm::vec3 point{0.0f};   ///< world position of the deepest contact point
    glm::vec3 normal{0.0f};  ///< world contact normal, pointing from B towards A

    bool isTrigger() const {
        return kind == ContactKind::TriggerEnter || kind == ContactKind::TriggerStay ||
               kind == ContactKind::TriggerExit;
    }
};

}  // namespace binrun
