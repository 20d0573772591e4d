#pragma once
// Joint: the base of the joint components. A joint ties its object's Rigidbody to `connectedBody`
// (or to the world when that is none) as they stand when the joint is made. It is made at the first
// physics step where its own body exists, made again if that body is rebuilt, and removed at once
// when the joint is disabled or destroyed (or either body leaves the world).

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/physics/body_id.h"

namespace binrun {

class PhysicsSystem;
class PhysicsWorld;
class Rigidbody;

class Joint : public Component {
  public:
    Joint() = default;
    Joint(const Joint& other);
    ~Joint() override;

    Ref<Rigidbody> connectedBody;  ///< none: held to the world

    void onEnable() override;
    void onDisable() override;

    bool made() const;

  protected:
    /// Makes the joint between body `a` (this object's) and `b` (none for the world).
    virtual JointId make(PhysicsWorld& world, BodyId a, BodyId b) = 0;

  private:
    friend class PhysicsSystem;
    PhysicsSystem* system_ = nullptr;
    JointId joint_;
    BodyId madeWithA_, madeWithB_;
};

}  // namespace binrun
