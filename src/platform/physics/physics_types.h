#pragma once
#include "platform/core/reflection.h"

namespace binrun {
/// Rigidbody, the colliders and the joints.
void registerPhysicsTypes(Registry& r);
}  // namespace binrun
