#pragma once
// What a component hears when its object touches another through the physics world.

#include <glm/vec3.hpp>

#include "platform/core/handle.h"

namespace binrun {

struct Contact {
    ObjectRef other;         // the other collider's object
    int otherLayer = 0;      // its layer
    glm::vec3 point{0};      // a contact point in world space (the other's position for triggers)
    glm::vec3 normal{0};     // contact normal pointing from the other object to this one
    ObjectId otherCollider;  // the other collider component
};

}  // namespace binrun
