/*
 * Ties a component to the body that the physics system keeps for its object. Enabling looks up the
 * system and asks it to refresh the object; disabling asks again with the live flag down. The
 * accessors look the body up on each call, so without one, reads give zero and pushes are dropped.
 */
#include "platform/physics/rigidbody.h"

#include "platform/core/engine.h"
#include "platform/physics/physics_system.h"

namespace binrun {

// The live flag, system and serial keep their defaults, so a copy has no body until its own
// onEnable runs.
Rigidbody::Rigidbody(const Rigidbody& other)
    : Component(other),
      mass(other.mass),
      isKinematic(other.isKinematic),
      useGravity(other.useGravity),
      drag(other.drag),
      angularDrag(other.angularDrag),
      alwaysAwake_(other.alwaysAwake_) {}

Rigidbody::~Rigidbody() {
    // Covers destruction without a prior onDisable. The stored serial identifies the object
    // without calling gameObject() here.
    if (live_ && system_) system_->forget(objectSerial_);
}

void Rigidbody::onEnable() {
    system_ = gameObject().engine().system<PhysicsSystem>();
    objectSerial_ = gameObject().id().serial;
    // Set before the refresh, so the system sees this component as in the world while it runs.
    live_ = true;
    if (system_) system_->refresh(gameObject());
}

void Rigidbody::onDisable() {
    live_ = false;
    if (system_) system_->refresh(gameObject());
}

BodyId Rigidbody::body() const {
    return live_ && system_ ? system_->bodyOf(*this) : BodyId{};
}

void Rigidbody::setIsKinematic(bool kinematic) {
    // The field is stored even when there is no body to change yet.
    isKinematic = kinematic;
    if (BodyId id = body(); !id.isNone()) system_->world().setKinematic(id, kinematic);
}

glm::vec3 Rigidbody::velocity() const {
    BodyId id = body();
    return id.isNone() ? glm::vec3(0.0f) : system_->world().linearVelocity(id);
}

void Rigidbody::setVelocity(glm::vec3 v) {
    if (BodyId id = body(); !id.isNone()) system_->world().setLinearVelocity(id, v);
}

glm::vec3 Rigidbody::angularVelocity() const {
    BodyId id = body();
    return id.isNone() ? glm::vec3(0.0f) : system_->world().angularVelocity(id);
}

void Rigidbody::setAngularVelocity(glm::vec3 v) {
    if (BodyId id = body(); !id.isNone()) system_->world().setAngularVelocity(id, v);
}

void Rigidbody::addForce(glm::vec3 force) {
    if (BodyId id = body(); !id.isNone()) system_->world().applyForce(id, force);
}

void Rigidbody::addImpulse(glm::vec3 impulse, glm::vec3 worldPoint) {
    if (BodyId id = body(); !id.isNone()) system_->world().applyImpulse(id, impulse, worldPoint);
}

void Rigidbody::setAlwaysAwake(bool awake) {
    // Remembered without a body too, and carried over by the copy constructor.
    alwaysAwake_ = awake;
    if (BodyId id = body(); !id.isNone()) system_->world().setAlwaysAwake(id, awake);
}

void Rigidbody::reflect(Reflect<Rigidbody>& r) {
    r.field("mass", &Rigidbody::mass);
    r.field("isKinematic", &Rigidbody::isKinematic);
    r.field("useGravity", &Rigidbody::useGravity);
    r.field("drag", &Rigidbody::drag);
    r.field("angularDrag", &Rigidbody::angularDrag);
}

}  // namespace binrun
