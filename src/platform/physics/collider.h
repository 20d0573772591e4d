#pragma once
// Collider: the base of the collider components (box, sphere, capsule, mesh).
//
// A collider on an object without a Rigidbody is static scenery: its own body, placed where the
// object stands and moved when the object moves. On an object with a Rigidbody, the solid colliders
// together make that body's shape, and each trigger collider follows the object as its own body.
// The object's scale is folded into the shape's size.
//
// The collider is in the world while it is enabled on an active object: it enters at onEnable and
// leaves at once at onDisable (and so when it is destroyed). Anything it was touching gets an Exit
// at the next physics step; the collider's own object, being inactive or the collider gone, hears
// nothing. Field changes made through the setters apply at once; plain writes to the fields are
// picked up by the physics system's next look at the object (every step for moving bodies; for
// other scenery when the object next moves; Physics::syncTransforms() forces it).

#include <string>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "platform/core/component.h"
#include "platform/core/reflection.h"
#include "platform/physics/body_id.h"
#include "platform/physics/collider_shape.h"

namespace binrun {

class PhysicsSystem;

class Collider : public Component {
  public:
    Collider() = default;
    Collider(const Collider& other);
    ~Collider() override;

    glm::vec3 center{0.0f};  ///< offset from the object's origin, in its local space (before scale)
    bool isTrigger = false;  ///< reports overlaps, never blocks

    void onEnable() override;
    void onDisable() override;

    void setIsTrigger(bool trigger);
    void setCenter(glm::vec3 offset);

    /// The shape for the world with `scale` (the object's world scale) folded in; "" or what is wrong.
    virtual std::string shapeFor(glm::vec3 scale, ColliderShape& out) const = 0;
    /// The fields that decide the shape, so the system can tell when a plain write changed them.
    virtual glm::vec4 shapeKey() const = 0;

    /// The body carrying this collider, or none while it is out of the world.
    BodyId body() const;
    bool inWorld() const { return live_; }

    /// The fields every collider shows to the scenes ("center", "isTrigger").
    template <class T>
    static void reflectCommon(Reflect<T>& r, bool withCenter = true) {
        if (withCenter) r.field("center", static_cast<glm::vec3 T::*>(&T::center));
        r.field("isTrigger", static_cast<bool T::*>(&T::isTrigger));
    }

  protected:
    /// Tells the physics system that a field changed: the object's bodies are rebuilt now.
    void changed();

  private:
    friend class PhysicsSystem;
    bool live_ = false;
    PhysicsSystem* system_ = nullptr;
    std::uint64_t objectSerial_ = 0;
};

}  // namespace binrun
