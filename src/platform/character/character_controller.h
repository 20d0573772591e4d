#pragma once
// CharacterController: walks a capsule through the world by sweeping it, never by simulating it.
//
// Each move(): the capsule is first pushed out of anything that moved into it (a closing door),
// then swept along the wanted displacement and slid along what it meets (up to four surfaces; in a
// corner it follows the crease between two of them and stops where there is none, so it never
// hammers). On the ground it climbs kerbs and steps up to `stepHeight`, follows slopes up to
// `maxSlopeAngle` without sliding back when it stands still, and stays on the floor when walking down
// slopes and steps (`stickDistance`). Only a surface met by the lower half of the capsule and flat
// enough counts as ground; a steeper one is a wall, and off the ground gravity pulls it down.
//
// The capsule is the object's CapsuleCollider (its `center`, `radius` and `height`), so triggers
// see the same body; give the object a kinematic Rigidbody, which the sweeps leave out. The object's
// origin is best put at the feet. Call move() from a fixed step.

#include <glm/vec3.hpp>

#include "platform/core/component.h"
#include "platform/core/reflection.h"
#include "platform/physics/layer_mask.h"
#include "platform/physics/physics_world.h"

namespace binrun {

class CapsuleCollider;
class PhysicsSystem;

class CharacterController : public Component {
  public:
    float stepHeight = 0.35f;     ///< kerbs and steps up to this are walked over
    float maxSlopeAngle = 50.0f;  ///< degrees; steeper ground is a wall
    float stickDistance = 0.35f;  ///< how far it follows the floor down when walking off a step
    float skinWidth = 0.02f;      ///< the gap kept to every surface
    float gravity = 9.81f;        ///< m/s² while off the ground
    LayerMask collideWith = LayerMask::all();

    /// Walks with `velocity` (m/s; its horizontal part is used, gravity adds the vertical) for `dt`.
    void move(glm::vec3 velocity, float dt);

    bool isGrounded() const { return grounded_; }
    glm::vec3 groundNormal() const { return groundNormal_; }
    glm::vec3 velocity() const { return velocity_; }  ///< what the last move achieved
    /// The capsule where the object stands now.
    UprightCapsule capsule() const;

    static void reflect(Reflect<CharacterController>& r);

  private:
    struct Slide {
        glm::vec3 end;
        bool hitWall = false;  // met a surface too steep to walk on
    };
    Slide slide(glm::vec3 start, glm::vec3 displacement, bool onGround) const;
    bool walkable(glm::vec3 normal) const;
    bool supports(const QueryHit& hit, glm::vec3 feet) const;
    // The ground within `distance` under the capsule at `feet`, or none.
    std::optional<QueryHit> groundBelow(glm::vec3 feet, float distance) const;
    void depenetrate();
    UprightCapsule capsuleAt(glm::vec3 feet) const;
    PhysicsWorld* world(BodyId& self) const;

    glm::vec3 velocity_{0.0f};
    float fallSpeed_ = 0.0f;
    bool grounded_ = false;
    glm::vec3 groundNormal_{0.0f, 1.0f, 0.0f};
};

}  // namespace binrun
