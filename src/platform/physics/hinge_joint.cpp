/*
 * Builds a hinge from fields held in local space and degrees, converting them to world space and
 * radians each time the joint is made.
 */
#include "platform/physics/hinge_joint.h"

#include <glm/trigonometric.hpp>

#include "platform/core/game_object.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace binrun {

JointId HingeJoint::make(PhysicsWorld& world, BodyId a, BodyId b) {
    std::optional<HingeLimits> limits;
    // The default -90 and 90 degrees become about -1.57 and 1.57 radians; without useLimits the
    // optional stays empty and both angles are ignored.
    if (useLimits) limits = HingeLimits{glm::radians(minAngle), glm::radians(maxAngle)};
    const GameObject& o = gameObject();
    return world.addHingeJoint(a, b, o.transformPoint(anchor), o.transformDirection(axis), limits);
}

void HingeJoint::reflect(Reflect<HingeJoint>& r) {
    r.field("connectedBody", static_cast<Ref<Rigidbody> HingeJoint::*>(&HingeJoint::connectedBody));
    r.field("anchor", &HingeJoint::anchor);
    r.field("axis", &HingeJoint::axis);
    r.field("useLimits", &HingeJoint::useLimits);
    r.field("minAngle", &HingeJoint::minAngle);
    r.field("maxAngle", &HingeJoint::maxAngle);
}

}  // namespace binrun
