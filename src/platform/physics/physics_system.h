#pragma once
// PhysicsSystem: the engine system that owns the physics world and binds it to the scene's
// Rigidbody, collider and joint components.
//
// Each physics step (after every onFixedUpdate):
//   1. bodies follow the objects game code moved: the system is one of the engine's move watchers and
//      takes the list of objects that moved since the last step (children of a moved object
//      included), so a swung door or a placed zone is seen at the next step and unmoved scenery
//      costs nothing; moving bodies are also looked at every step for changed Rigidbody settings;
//   2. the world steps;
//   3. dynamic bodies write their pose into their objects;
//   4. the step's contact reports go to every enabled component of BOTH objects, in the order the
//      world gives them: onTriggerEnter/Stay/Exit and onCollisionEnter/Stay/Exit with a Contact naming
//      the other object, its layer, a point and the normal towards the listener. For triggers the
//      point is the other object's position. Nothing of the game runs inside the world's step, so a
//      handler may deactivate or destroy colliders freely; they leave the world at once and whatever
//      they touched gets its Exit at the next step.
// Static scenery sleeps outside the simulation: a city of thousands of colliders costs nothing a step.
// Untagged static solids that have never moved are merged, a Bullet compound per 64 m cell of the
// city (about a block), each keeping its own collider in contacts and hits; the first move takes an
// object out to bodies of its own for good. Tagged objects (bins, zones) are never merged.
// Plain writes to a static collider's fields (not through its setters) or to an object's layer are
// picked up when the object next moves, or at once by Physics::syncTransforms().

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/core/engine_system.h"
#include "platform/core/handle.h"
#include "platform/physics/collider_mesh_source.h"
#include "platform/physics/physics_world.h"

namespace binrun {

class Collider;
class Component;
class GameObject;
class Joint;
class Rigidbody;

/// What a ray or sphere found, in the scene's terms.
struct RaycastHit {
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
    float distance = 0.0f;
    Ref<Collider> collider;
    ObjectRef object;  ///< the collider's object
};

class PhysicsSystem : public EngineSystem {
  public:
    explicit PhysicsSystem(const PhysicsSettings& settings = {});
    ~PhysicsSystem() override;

    PhysicsWorld& world() { return world_; }
    const PhysicsWorld& world() const { return world_; }

    void fixedStep(Engine& engine) override;

    // --- for the components
    /// Rebuilds the object's bodies from its components that are in the world now.
    void refresh(GameObject& object);
    /// Drops the bodies of an object that is being freed (no access to the object).
    void forget(std::uint64_t objectSerial);
    BodyId bodyOf(const Rigidbody& body) const;
    BodyId bodyOf(const Collider& collider) const;
    void addJoint(Joint& joint);
    void removeJoint(Joint& joint);

    void setMeshSource(ColliderMeshSource source) { meshSource_ = std::move(source); }
    std::optional<MeshShape> meshFor(GameObject& object, std::string& error) const;

    // --- for game code (through Physics::)
    std::optional<RaycastHit> raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                      LayerMask mask) const;
    std::optional<RaycastHit> sphereCast(glm::vec3 origin, float radius, glm::vec3 direction,
                                         float maxDistance, LayerMask mask) const;
    /// Brings every body to where its object stands now.
    void syncTransforms();

    /// Counts for the console and benchmarks.
    struct Stats {
        std::size_t bodies = 0, staticObjects = 0, movingObjects = 0;
        std::size_t movedLastStep = 0;  ///< objects with bodies the last step found moved
        std::size_t bulletObjects = 0;  ///< what Bullet walks a step: merged groups count once
        std::size_t movedScenery = 0;   ///< static objects taken out of their merged group by a move
        std::uint64_t steps = 0, reportsDelivered = 0;
    };
    Stats stats() const;

  private:
    struct BodyRecord {
        ObjectRef object;
        ObjectId collider;
        BodyId body;
        std::uint64_t objectSerial = 0;
        bool follower = false;  // a trigger on a moving object: placed where the object is
    };
    struct BuiltCollider {
        Ref<Collider> collider;
        glm::vec3 center{0.0f};
        bool trigger = false;
        glm::vec4 key{0.0f};
    };
    struct ObjectEntry {
        ObjectRef object;
        std::vector<std::uint64_t> keys;  // every body of the object
        std::uint64_t solidKey = 0;       // the Rigidbody's body
        Ref<Rigidbody> rigidbody;
        std::vector<BuiltCollider> built;
        bool hasTrigger = false;
        bool merged = false;  // a static with a body in its block's merged group
        // Where the object stood when the bodies were last placed: local values for the cheap look,
        // world values for the full one.
        glm::vec3 localPosition{0.0f}, localScale{1.0f};
        glm::quat localRotation{1.0f, 0.0f, 0.0f, 0.0f};
        const GameObject* parent = nullptr;
        glm::vec3 worldPosition{0.0f}, worldScale{1.0f};
        glm::quat worldRotation{1.0f, 0.0f, 0.0f, 0.0f};
        int layer = 0;
        // What the Rigidbody was built or set with.
        bool kinematic = false;
        float mass = 0.0f, drag = 0.0f, angularDrag = 0.0f;
        std::uint64_t checkedInFollow = 0;  // the follow (follows_) whose look checked colliders and layer
    };

    void removeBodies(ObjectEntry& entry, glm::vec3* linear, glm::vec3* angular);
    void build(GameObject& object, ObjectEntry& entry);
    void remember(GameObject& object, ObjectEntry& entry);
    std::uint64_t addRecord(GameObject& object, ObjectId collider, const AddBodyResult& result,
                            bool follower);
    void placeBodies(ObjectEntry& entry, const Pose& pose);
    /// Looks at the object: rebuilds or moves its bodies if game code changed it. `full` compares
    /// world values (catches parents moving); otherwise only the object's own transform.
    bool look(ObjectEntry& entry, bool full);
    void followObjects(Engine& engine);
    void watchMoves(Engine& engine);
    void writeBack();
    void deliver(Engine& engine);
    void buildJoints();
    void unlist(std::vector<std::uint64_t>& list, std::uint64_t serial);
    std::optional<RaycastHit> toHit(const std::optional<QueryHit>& hit) const;

    PhysicsWorld world_;
    ColliderMeshSource meshSource_ = meshFromMeshRenderer;
    std::unordered_map<std::uint64_t, ObjectEntry> entries_;  // by object serial
    std::unordered_map<std::uint64_t, BodyRecord> records_;   // by body user key
    std::vector<std::uint64_t> movers_;                       // objects with a Rigidbody
    std::vector<std::uint64_t> statics_;                      // the others
    int moveWatcher_ = -1;                                    // the engine's list of moved objects
    std::unordered_set<std::uint64_t> movedScenery_;          // statics seen moving: never merged again
    std::vector<GameObject*> moved_;                          // reused each step
    std::vector<std::uint64_t> moversCopy_;                   // reused each step
    std::vector<std::uint64_t> retired_;  // keys of removed bodies, kept until their Exits are delivered
    std::uint64_t nextKey_ = 1;
    std::uint64_t follows_ = 0;  // numbers each followObjects (and syncTransforms) for look()
    std::vector<Ref<Joint>> joints_;
    std::vector<Component*> listeners_;  // reused while delivering
    Stats counts_;
};

}  // namespace binrun
