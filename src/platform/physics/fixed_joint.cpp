/*
 * Passes both body ids straight to the world's fixed joint.
 */
#include "platform/physics/fixed_joint.h"

#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace binrun {

JointId FixedJoint::make(PhysicsWorld& world, BodyId a, BodyId b) {
    return world.addFixedJoint(a, b);
}

void FixedJoint::reflect(Reflect<FixedJoint>& r) {
    // The member is declared in Joint, so the cast makes its pointer a FixedJoint one.
    r.field("connectedBody", static_cast<Ref<Rigidbody> FixedJoint::*>(&FixedJoint::connectedBody));
}

}  // namespace binrun
