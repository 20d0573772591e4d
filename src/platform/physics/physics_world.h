#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/physics/body_id.h"
#include "platform/physics/collider_shape.h"
#include "platform/physics/contact_event.h"
#include "platform/physics/layer_mask.h"

namespace binrun {

/// How a body takes part in the simulation.
enum class BodyType {
    Static,     ///< a collider only: never moves by itself; can be placed with `setPose`
    Dynamic,    ///< moved by gravity, forces, contacts and joints
    Kinematic,  ///< moved only by `setPose`; pushes dynamic bodies, is never pushed, ignores gravity
};

/// Everything needed to add one body with its one collider.
struct BodyDesc {
    BodyType type = BodyType::Static;
    ColliderShape shape = BoxShape{};
    glm::vec3 center{0.0f};  ///< the collider's offset from the body's origin, in body space
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    float mass = 1.0f;          ///< kg, dynamic bodies only; the body's origin is its centre of mass
    bool trigger = false;       ///< reports overlaps, never blocks anything
    int layer = 0;              ///< 0..31
    std::uint64_t userKey = 0;  ///< the caller's own key, handed back in contact reports and hits
    float friction = 0.5f;
    float restitution = 0.0f;
    float linearDamping = 0.0f;
    float angularDamping = 0.05f;
    bool enabled = true;
    /// Static solid boxes, spheres, capsules and meshes with the same non-zero group and layer share one
    /// Bullet object (a compound, one child each, the meshes one triangle tree between them), which
    /// keeps thousands of buildings from costing Bullet a per-object walk every step. Each keeps its own
    /// id, key and layer in contacts and query hits.
    std::uint32_t mergeGroup = 0;
};

/// The result of `PhysicsWorld::addBody`: an id, or no id and a message saying what is wrong.
struct AddBodyResult {
    BodyId id;
    std::string error;

    explicit operator bool() const { return !id.isNone(); }
};

struct Pose {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

/// The nearest collider found by a ray or a swept sphere.
struct QueryHit {
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};  ///< unit surface normal at the hit, facing the caster
    float distance = 0.0f;   ///< along the direction, from the origin (for a sphere: of its centre)
    BodyId body;
    std::uint64_t userKey = 0;
    int layer = 0;
};

/// Angle limits of a hinge, in radians, about its axis from the pose at creation.
struct HingeLimits {
    float lower = 0.0f;
    float upper = 0.0f;
};

/// A capsule standing upright along world Y, `height` tip to tip, around `center` (the character's body).
struct UprightCapsule {
    glm::vec3 center{0.0f};
    float radius = 0.3f;
    float height = 1.8f;
};

struct PhysicsSettings {
    glm::vec3 gravity{0.0f, -9.81f, 0.0f};
    bool queriesHitTriggers = false;  ///< whether ray and sphere casts see trigger colliders
};

/// The game's physics world: rigid bodies with one collider each, triggers, layers, queries, joints.
///
/// Contract:
/// - Bodies are named by `BodyId`; an id of a removed body reads as gone (`contains` is false) and
///   every operation on it is a no-op returning a neutral value.
/// - The caller steps the world with its fixed step (0.02 s in this game). The same sequence of calls on
///   two worlds gives the same poses bit for bit.
/// - Contacts are reported after each step, from the overlaps the narrow phase confirms, as a queue the
///   caller empties with `drainEvents()`; nothing of the caller runs inside the step.
/// - Triggers report overlaps with dynamic and kinematic bodies only: never with static colliders nor with
///   other triggers. Collisions are reported for pairs where at least one body is dynamic.
/// - Disabling or removing a body takes it out of the world at once; every overlap or contact it had is
///   reported as an Exit, queued at that moment, so the next `drainEvents()` hands it out. A zone that is
///   switched off thus tells the truck that it left. Re-enabling reports Enter again after the next step.
/// - The layer table decides which layers meet at all (default: all). It applies to contacts, triggers and
///   to vehicle wheels; queries use their own mask instead.
/// - Static scenery costs nothing per step: statics sleep outside the simulation islands and their bounds
///   are only recomputed when `setPose` moves them; merged statics (`BodyDesc::mergeGroup`) are one
///   object to Bullet per group. A merged body made a trigger leaves its group for good.
class PhysicsWorld {
  public:
    explicit PhysicsWorld(const PhysicsSettings& settings = {});
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // --- bodies

    /// Adds a body. A description with bad data (a size or radius that is not positive, a dynamic body
    /// without positive mass, a mesh with no triangles or an index out of range, a mesh on a moving body,
    /// a layer outside 0..31) is refused: no id, and a message naming the problem.
    AddBodyResult addBody(const BodyDesc& desc);
    /// Removes the body and its joints. Overlaps it had are reported as Exit.
    void removeBody(BodyId id);
    bool contains(BodyId id) const;
    std::size_t bodyCount() const;
    /// Objects Bullet walks each step: bodies less the merged ones, plus one per group in use.
    std::size_t bulletObjectCount() const;

    void setEnabled(BodyId id, bool enabled);
    bool isEnabled(BodyId id) const;

    Pose pose(BodyId id) const;
    /// Places the body. A dynamic body keeps its velocity; a kinematic one gets the velocity of the move
    /// in the next step (so it pushes what it meets); a static one simply stands elsewhere.
    void setPose(BodyId id, const Pose& pose);

    glm::vec3 linearVelocity(BodyId id) const;
    glm::vec3 angularVelocity(BodyId id) const;
    /// Dynamic bodies only: a kinematic body's velocity comes from its moves, a static one has none.
    void setLinearVelocity(BodyId id, glm::vec3 velocity);
    void setAngularVelocity(BodyId id, glm::vec3 velocity);
    /// A force for the next step only, at the centre of mass (dynamic bodies only).
    void applyForce(BodyId id, glm::vec3 force);
    /// An instant change of momentum at a world point (dynamic bodies only).
    void applyImpulse(BodyId id, glm::vec3 impulse, glm::vec3 worldPoint);

    BodyType bodyType(BodyId id) const;
    /// Switches a dynamic body to kinematic (it stops and holds its place) and back. Static bodies and
    /// bodies added as kinematic have no mass to return to: the call is ignored for them.
    void setKinematic(BodyId id, bool kinematic);
    bool isKinematic(BodyId id) const;

    void setTrigger(BodyId id, bool trigger);
    bool isTrigger(BodyId id) const;
    void setLayer(BodyId id, int layer);
    int layer(BodyId id) const;
    std::uint64_t userKey(BodyId id) const;
    /// Keeps a moving body from ever falling asleep (the truck, which must always answer its controls).
    void setAlwaysAwake(BodyId id, bool awake);

    // --- layers

    void setLayersCollide(int layerA, int layerB, bool collide);
    bool layersCollide(int layerA, int layerB) const;
    /// The layers that `layer` meets, one bit per layer.
    LayerMask collisionMask(int layer) const;

    // --- simulation

    void setGravity(glm::vec3 gravity);
    glm::vec3 gravity() const;

    /// Advances the world by one step of `dt` seconds and queues the contact reports of that step.
    void step(float dt);
    /// Hands out every report queued since the last call, in order, and empties the queue.
    std::vector<ContactEvent> drainEvents();

    // --- queries

    void setQueriesHitTriggers(bool hit);
    bool queriesHitTriggers() const;

    /// The nearest collider on a layer of `mask` along the ray, within `maxDistance`. A ray that starts
    /// inside a collider does not see that collider.
    std::optional<QueryHit> rayCast(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                    LayerMask mask) const;
    /// The first collider on a layer of `mask` touched by a sphere moved from `origin` along `direction`
    /// over `distance`. A collider the sphere already overlaps at its start is hit at distance 0.
    std::optional<QueryHit> sphereCast(glm::vec3 origin, float radius, glm::vec3 direction, float distance,
                                       LayerMask mask) const;

    /// The first collider on `mask` that the capsule meets when moved along `direction` over
    /// `distance`, leaving out the body `ignore`. Only surfaces the move runs into count: one the capsule
    /// touches or overlaps at its start and moves along or away from is passed through, so a body resting
    /// on a floor or against a wall can slide. `distance` of the hit is how far the centre got.
    std::optional<QueryHit> capsuleCast(const UprightCapsule& capsule, glm::vec3 direction, float distance,
                                        LayerMask mask, BodyId ignore = {}) const;
    /// Every collider on `mask` within `margin` of the capsule as it stands, but `ignore`: per body the
    /// deepest point, `distance` its separation (negative: how deep they overlap), `normal` pointing out
    /// of the collider towards the capsule and `point` on the collider's surface.
    std::vector<QueryHit> capsuleContacts(const UprightCapsule& capsule, float margin, LayerMask mask,
                                          BodyId ignore = {}) const;

    // --- joints

    /// Holds `a` fixed to `b` as they stand now. `b` may be none (or a static body): `a` is then held to
    /// the world. `a` must be dynamic or kinematic; otherwise no joint is made (the id is none).
    JointId addFixedJoint(BodyId a, BodyId b);
    /// A hinge through `worldPivot` about `worldAxis`, both as the bodies stand now; `b` as above.
    JointId addHingeJoint(BodyId a, BodyId b, glm::vec3 worldPivot, glm::vec3 worldAxis,
                          std::optional<HingeLimits> limits = std::nullopt);
    void removeJoint(JointId id);
    bool contains(JointId id) const;

  private:
    friend struct PhysicsWorldAccess;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace binrun
