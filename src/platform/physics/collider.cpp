#include "platform/physics/collider.h"

#include "platform/core/engine.h"
#include "platform/physics/physics_system.h"

namespace binrun {

Collider::Collider(const Collider& other)
    : Component(other), center(other.center), isTrigger(other.isTrigger) {}

Collider::~Collider() {
    // Only when the engine is torn down without lifecycle calls: drop the bodies without touching
    // the object, which is going away too.
    if (live_ && system_) system_->forget(objectSerial_);
}

void Collider::onEnable() {
    system_ = gameObject().engine().system<PhysicsSystem>();
    objectSerial_ = gameObject().id().serial;
    live_ = true;
    if (system_) system_->refresh(gameObject());
}

void Collider::onDisable() {
    live_ = false;
    if (system_) system_->refresh(gameObject());
}

void Collider::setIsTrigger(bool trigger) {
    isTrigger = trigger;
    changed();
}

void Collider::setCenter(glm::vec3 offset) {
    center = offset;
    changed();
}

void Collider::changed() {
    if (live_ && system_) system_->refresh(gameObject());
}

BodyId Collider::body() const {
    return live_ && system_ ? system_->bodyOf(*this) : BodyId{};
}

}  // namespace binrun
