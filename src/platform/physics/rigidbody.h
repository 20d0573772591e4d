#pragma once
// Rigidbody: makes its object a moving body of the physics world, shaped by the object's solid
// colliders (a Rigidbody without a solid collider has nothing to simulate and stays out).
//
// A dynamic body is moved by gravity, forces, contacts and joints, and writes its pose into the
// object after every physics step. A kinematic one (`isKinematic`) is not moved by forces, contacts
// or gravity and keeps its place; game code moves it by moving the object, and it pushes what it
// meets. Moving a dynamic body's object from game code places the body there (velocity kept).
// Field writes (isKinematic, useGravity, mass, drag, angularDrag) take effect at the next step;
// setIsKinematic applies at once.

#include <glm/vec3.hpp>

#include "platform/core/component.h"
#include "platform/core/reflection.h"
#include "platform/physics/body_id.h"

namespace binrun {

class PhysicsSystem;

class Rigidbody : public Component {
  public:
    Rigidbody() = default;
    Rigidbody(const Rigidbody& other);
    ~Rigidbody() override;

    float mass = 1.0f;  ///< kg
    bool isKinematic = false;
    bool useGravity = true;
    float drag = 0.0f;          ///< linear damping, 0..1 of the velocity lost per second
    float angularDrag = 0.05f;  ///< the same for turning

    void onEnable() override;
    void onDisable() override;

    void setIsKinematic(bool kinematic);

    /// m/s and rad/s in world space; zero while the body is out of the world.
    glm::vec3 velocity() const;
    void setVelocity(glm::vec3 velocity);
    glm::vec3 angularVelocity() const;
    void setAngularVelocity(glm::vec3 velocity);
    /// A force (N) for the next physics step, at the centre of mass.
    void addForce(glm::vec3 force);
    /// An instant push (N·s) at a world point.
    void addImpulse(glm::vec3 impulse, glm::vec3 worldPoint);
    /// Keeps the body from falling asleep (a vehicle must always answer its controls).
    void setAlwaysAwake(bool awake);
    bool alwaysAwake() const { return alwaysAwake_; }

    /// The body in the physics world, or none.
    BodyId body() const;
    bool inWorld() const { return live_; }

    static void reflect(Reflect<Rigidbody>& r);

  private:
    friend class PhysicsSystem;
    bool live_ = false;
    bool alwaysAwake_ = false;
    PhysicsSystem* system_ = nullptr;
    std::uint64_t objectSerial_ = 0;
};

}  // namespace binrun
