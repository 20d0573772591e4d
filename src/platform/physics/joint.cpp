/*
 * Ties a joint's lifetime to the component's: enabling registers it with the physics system,
 * disabling or destroying removes it.
 */
#include "platform/physics/joint.h"

#include "platform/core/engine.h"
#include "platform/physics/physics_system.h"

namespace binrun {

// The copy starts unregistered, so destroying it cannot remove the original's joint.
Joint::Joint(const Joint& other) : Component(other), connectedBody(other.connectedBody) {}

Joint::~Joint() {
    if (system_) system_->removeJoint(*this);
}

void Joint::onEnable() {
    system_ = gameObject().engine().system<PhysicsSystem>();
    if (system_) system_->addJoint(*this);
}

void Joint::onDisable() {
    if (system_) system_->removeJoint(*this);
    // Keeps the destructor from removing the joint again.
    system_ = nullptr;
}

bool Joint::made() const {
    return system_ && system_->world().contains(joint_);
}

}  // namespace binrun
