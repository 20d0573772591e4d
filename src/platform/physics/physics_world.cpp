#include "platform/physics/physics_world.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <limits>
#include <map>
#include <string_view>
#include <unordered_map>

#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <BulletDynamics/ConstraintSolver/btFixedConstraint.h>

#include "platform/physics/compound_pair_algorithm.h"
#include "platform/physics/island_solver.h"
#include "platform/physics/moving_bodies_world.h"
#include "platform/physics/near_fixed_broadphase.h"
#include "platform/physics/physics_world_internal.h"
#include "platform/physics/precise_ray_test.h"

namespace binrun {

namespace {

// A collision pair counts as touching while its deepest point is at most this far apart. A little slack
// keeps a box resting on the ground from flickering between Stay and Exit as the solver settles it.
// Triggers use 0: an overlap must be a real one.
constexpr float kCollisionTouchDistance = 0.01f;

bool positive(glm::vec3 v) {
    return v.x > 0.0f && v.y > 0.0f && v.z > 0.0f;
}

btTransform toTransform(glm::vec3 position, glm::quat rotation) {
    return btTransform(toBullet(rotation), toBullet(position));
}

glm::quat normalizedOrIdentity(glm::quat q) {
    const float len = glm::length(q);
    return len > 1e-6f ? q / len : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
}

// What is wrong with a shape, or empty.
std::string shapeProblem(const ColliderShape& shape) {
    if (const auto* box = std::get_if<BoxShape>(&shape)) {
        if (!positive(box->halfExtents)) return "box half extents must be positive";
    } else if (const auto* sphere = std::get_if<SphereShape>(&shape)) {
        if (!(sphere->radius > 0.0f)) return "sphere radius must be positive";
    } else if (const auto* capsule = std::get_if<CapsuleShape>(&shape)) {
        if (!(capsule->radius > 0.0f)) return "capsule radius must be positive";
        if (!(capsule->height > 0.0f)) return "capsule height must be positive";
    } else if (const auto* mesh = std::get_if<MeshShape>(&shape)) {
        if (mesh->vertices.empty()) return "mesh has no vertices";
        if (mesh->indices.empty()) return "mesh has no triangles";
        if (mesh->indices.size() % 3 != 0) return "mesh index count is not a multiple of 3";
        for (std::size_t i = 0; i < mesh->indices.size(); ++i) {
            if (mesh->indices[i] >= mesh->vertices.size()) {
                return "mesh index " + std::to_string(i) + " is " + std::to_string(mesh->indices[i]) +
                       ", beyond the " + std::to_string(mesh->vertices.size()) + " vertices";
            }
        }
    } else if (const auto* compound = std::get_if<BoxCompoundShape>(&shape)) {
        if (compound->boxes.empty()) return "compound has no boxes";
        for (std::size_t i = 0; i < compound->boxes.size(); ++i) {
            if (!positive(compound->boxes[i].halfExtents)) {
                return "compound box " + std::to_string(i) + " half extents must be positive";
            }
        }
    }
    return {};
}

std::string descProblem(const BodyDesc& desc) {
    if (desc.layer < 0 || desc.layer >= kLayerCount) {
        return "layer " + std::to_string(desc.layer) + " is outside 0..31";
    }
    if (std::string problem = shapeProblem(desc.shape); !problem.empty()) return problem;
    if (std::holds_alternative<MeshShape>(desc.shape) && desc.type != BodyType::Static) {
        return "a mesh collider can only be static";
    }
    if (desc.type == BodyType::Dynamic && !(desc.mass > 0.0f && std::isfinite(desc.mass))) {
        return "a dynamic body needs a positive mass";
    }
    if (glm::length(desc.rotation) < 1e-6f) return "rotation is zero";
    return {};
}

}  // namespace

// A mesh collider's triangles in its body's space (the collider's offset baked in) and Bullet's view
// of them. Bodies of the same shape share one, read only once made: a street's hundreds of kerbs and
// posts are a handful of meshes.
struct BodyMesh {
    std::vector<float> vertices;
    std::vector<int> indices;
    std::unique_ptr<btTriangleIndexVertexArray> array;  // over the two above
};

// One body and everything Bullet needs of it. Members are declared so that they are destroyed in a safe
// order: the collision object first, then the shapes, then the mesh data the shapes point into.
struct BodyRecord {
    std::uint32_t generation = 0;
    bool alive = false;
    BodyType type = BodyType::Static;
    bool canBeDynamic = false;  // added as dynamic: has a mass to return to after a kinematic hold
    bool trigger = false;
    bool enabled = false;
    bool alwaysAwake = false;
    int layer = 0;
    std::uint64_t key = 0;
    float mass = 0.0f;
    // Merged scenery: the group (index + 1 into Impl::groups, 0 for none), the child it is in the group's
    // compound (-1 while out of the world), its pose and its collider's offset within it.
    std::uint32_t mergeGroup = 0;
    std::uint32_t group = 0;
    int child = -1;
    btTransform pose = btTransform::getIdentity();
    btTransform offset = btTransform::getIdentity();

    std::shared_ptr<BodyMesh> mesh;                         // a mesh collider's
    std::vector<std::unique_ptr<btCollisionShape>> shapes;  // the last one is the body's own shape
    std::unique_ptr<btCollisionObject> object;
    btRigidBody* rigid = nullptr;  // the same object, when it is a rigid body (dynamic or kinematic)

    btCollisionShape* shape() const {
        assert(!shapes.empty() && "a merged mesh has no shape of its own until it is unmerged");
        return shapes.back().get();
    }
};

// One Bullet object for many static colliders: a compound standing at the origin whose children are
// the merged bodies, each at its own pose. The object's user index is -1; its second user index is the
// group's index + 1, and `childSlots` names the body of each child.
//
// Merged triangle meshes are parts of the group: part i is the body `meshSlots[i]`, and Bullet names
// the part of every triangle it reports. Their triangles stand in a few trees, one per 16 m square of
// the block (so a wheel's ray or the truck meets only the tree it is over), each a child of the
// compound whose entry in `childSlots` is kMeshChild + its index in `bundles`. A tree holds every
// part number up to its last, those of other squares empty, so that part numbers stay the group's.
// The trees are built again before the next step or query after a mesh joins, leaves or moves.
struct MeshBundle {
    int child = -1;
    std::unique_ptr<btTriangleIndexVertexArray> array;
    std::unique_ptr<btBvhTriangleMeshShape> shape;
};

struct MergedGroup {
    std::uint32_t mergeGroup = 0;
    int layer = 0;
    std::unique_ptr<btCompoundShape> shape;
    std::unique_ptr<btCollisionObject> object;
    std::vector<std::uint32_t> childSlots;
    bool inWorld = false;

    std::vector<std::uint32_t> meshSlots;
    bool meshDirty = false;
    std::vector<float> meshVertices;  // world space, part by part: the group stands at the origin
    // The parts' meshes, whose triangle indices the trees read in place: kept while the trees stand,
    // even when a body leaves before they are built again.
    std::vector<std::shared_ptr<const BodyMesh>> meshes;
    std::vector<MeshBundle> bundles;
};

// `childSlots` entries from here up name a mesh tree (kMeshChild + its bundle).
constexpr std::uint32_t kMeshChild = 0xffff0000u;
constexpr float kMeshSquare = 16.0f;
// Bullet's compressed triangle tree tells at most this many parts apart.
constexpr std::size_t kMaxMeshParts = std::size_t(1) << MAX_NUM_PARTS_IN_BITS;

// What the pair rules see for a merged group: static scenery.
const BodyRecord& sceneryRecord() {
    static const BodyRecord record;
    return record;
}

struct JointRecord {
    std::uint32_t generation = 0;
    bool alive = false;
    bool inWorld = false;
    BodyId a;
    BodyId b;  // none: held to the world
    std::unique_ptr<btTypedConstraint> constraint;
};

// A pair of bodies touching after a step, in the form it is reported.
struct Touch {
    std::uint64_t pairKey = 0;
    float depth = 0.0f;
    ContactEvent event;
};

// Decides which pairs the broadphase keeps: the layer table first, then the trigger and body type rules.
struct PairFilter : btOverlapFilterCallback {
    const std::vector<BodyRecord>* bodies = nullptr;

    static bool wanted(const BodyRecord& a, const BodyRecord& b) {
        if (a.trigger && b.trigger) return false;
        if (a.trigger) return b.type != BodyType::Static;
        if (b.trigger) return a.type != BodyType::Static;
        return a.type == BodyType::Dynamic || b.type == BodyType::Dynamic;
    }

    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        if ((p0->m_collisionFilterGroup & p1->m_collisionFilterMask) == 0) return false;
        if ((p1->m_collisionFilterGroup & p0->m_collisionFilterMask) == 0) return false;
        const auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
        const auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
        return wanted(recordOf(o0), recordOf(o1));
    }
    const BodyRecord& recordOf(const btCollisionObject* o) const {
        return o->getUserIndex() < 0 ? sceneryRecord()
                                     : (*bodies)[static_cast<std::size_t>(o->getUserIndex())];
    }
};

// Bullet keeps pools of contact manifolds and pair algorithms, 4,096 of each by default (some 4 MiB,
// written through at start; a manifold is 880 bytes). A game world has a handful of touching pairs
// at a time (at most 3 manifolds and 4 pairs in the autopilot's runs of levels 1, 2, 3, 7, 8, 12 and
// 17): small pools, and Bullet takes more from the heap if a scene ever needs them.
btDefaultCollisionConstructionInfo smallPools() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 16;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 16;
    return info;
}

struct PhysicsWorld::Impl {
    PairFilter filter;
    btDefaultCollisionConfiguration config{smallPools()};
    CompoundPairAlgorithm::CreateFunc compoundPairs;
    btCollisionDispatcher dispatcher{&config};
    NearFixedBroadphase broadphase;
    IslandSolver solver;
    MovingBodiesWorld world{&dispatcher, &broadphase, &solver, &config};
    // What a joint to "the world" holds on to: a body of no mass that is never added.
    btRigidBody worldAnchor{0.0f, nullptr, nullptr};

    glm::vec3 gravity{0.0f};
    bool queriesHitTriggers = false;
    std::array<std::uint32_t, kLayerCount> layerMasks{};
    std::vector<BodyRecord> bodies;
    std::vector<std::uint32_t> freeBodySlots;
    std::size_t liveBodies = 0;
    std::vector<MergedGroup> groups;
    std::unordered_multimap<std::size_t, std::weak_ptr<BodyMesh>> meshCache;  // by their triangles' hash
    std::size_t mergedInWorld = 0, groupsInWorld = 0;
    bool meshesDirty = false;  // some group's mesh tree waits to be built again (see settle)
    // Bumped whenever an object joins or leaves the Bullet world or a static collider moves: what a
    // vehicle gathered round its wheels stays good while this holds.
    std::uint64_t sceneryVersion = 0;
    std::vector<JointRecord> joints;
    std::vector<std::uint32_t> freeJointSlots;
    std::vector<Touch> previous;
    std::vector<Touch> current;
    std::vector<ContactEvent> events;

    explicit Impl(const PhysicsSettings& settings) {
        filter.bodies = &bodies;
        dispatcher.registerCollisionCreateFunc(COMPOUND_SHAPE_PROXYTYPE, COMPOUND_SHAPE_PROXYTYPE,
                                               &compoundPairs);
        broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
        // Only moving bodies get their bounds recomputed each step; statics sleep and are updated by setPose.
        world.setForceUpdateAllAabbs(false);
        layerMasks.fill(0xffffffffu);
        setGravity(settings.gravity);
        queriesHitTriggers = settings.queriesHitTriggers;
    }

    ~Impl() {
        for (JointRecord& joint : joints) {
            if (joint.alive && joint.inWorld) world.removeConstraint(joint.constraint.get());
        }
        joints.clear();
        for (BodyRecord& body : bodies) {
            if (body.alive && body.enabled) extract(body);
        }
        bodies.clear();
        for (MergedGroup& g : groups)
            if (g.inWorld) world.removeCollisionObject(g.object.get());
        groups.clear();
    }

    BodyRecord* find(BodyId id) {
        if (id.isNone() || id.slot >= bodies.size()) return nullptr;
        BodyRecord& body = bodies[id.slot];
        return body.alive && body.generation == id.generation ? &body : nullptr;
    }
    const BodyRecord* find(BodyId id) const { return const_cast<Impl*>(this)->find(id); }

    BodyId idOf(std::uint32_t slot) const { return BodyId{slot, bodies[slot].generation}; }

    JointRecord* findJoint(JointId id) {
        if (id.isNone() || id.slot >= joints.size()) return nullptr;
        JointRecord& joint = joints[id.slot];
        return joint.alive && joint.generation == id.generation ? &joint : nullptr;
    }

    void setGravity(glm::vec3 g) {
        gravity = g;
        world.setGravity(toBullet(g));
        // Bullet skips sleeping bodies here; they would wake up with the old gravity.
        for (BodyRecord& body : bodies) {
            if (body.alive && body.rigid && body.type == BodyType::Dynamic)
                body.rigid->setGravity(toBullet(g));
        }
    }

    // The body of a plain object, or of a merged group's part: Bullet names a triangle of the mesh
    // tree by its mesh part (`part` >= 0) and any other child by its index in the compound.
    std::uint32_t slotOf(const btCollisionObject* object, int part, int child) const {
        if (object->getUserIndex() >= 0) return static_cast<std::uint32_t>(object->getUserIndex());
        const MergedGroup& g = groups[static_cast<std::size_t>(object->getUserIndex2() - 1)];
        if (part >= 0 && static_cast<std::size_t>(part) < g.meshSlots.size())
            return g.meshSlots[static_cast<std::size_t>(part)];
        if (child >= 0 && static_cast<std::size_t>(child) < g.childSlots.size() &&
            g.childSlots[static_cast<std::size_t>(child)] < kMeshChild)
            return g.childSlots[static_cast<std::size_t>(child)];
        for (std::uint32_t slot : g.childSlots)
            if (slot < kMeshChild) return slot;
        assert(!g.meshSlots.empty() && "a merged group in the world has a body");
        return g.meshSlots.front();
    }

    MergedGroup& groupFor(std::uint32_t mergeGroup, int layer, std::uint32_t& index) {
        for (std::size_t i = 0; i < groups.size(); ++i)
            if (groups[i].mergeGroup == mergeGroup && groups[i].layer == layer) {
                index = static_cast<std::uint32_t>(i + 1);
                return groups[i];
            }
        MergedGroup& g = groups.emplace_back();
        index = static_cast<std::uint32_t>(groups.size());
        g.mergeGroup = mergeGroup;
        g.layer = layer;
        g.shape = std::make_unique<btCompoundShape>(true);
        g.object = std::make_unique<btCollisionObject>();
        g.object->setCollisionShape(g.shape.get());
        g.object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
        g.object->setFriction(0.5f);
        g.object->forceActivationState(ISLAND_SLEEPING);
        g.object->setUserIndex(-1);
        g.object->setUserIndex2(static_cast<int>(index));
        return g;
    }

    void joinGroup(BodyRecord& body, std::uint32_t slot) {
        ++sceneryVersion;
        MergedGroup& g = groupFor(body.mergeGroup, body.layer, body.group);
        if (body.mesh) {
            if (g.meshSlots.size() >= kMaxMeshParts) {  // the tree is full: a mesh of its own
                unmerge(body, slot);
                insert(body);
                return;
            }
            body.child = static_cast<int>(g.meshSlots.size());  // its part
            g.meshSlots.push_back(slot);
            ++mergedInWorld;
            g.meshDirty = meshesDirty = true;
            return;
        }
        body.child = g.shape->getNumChildShapes();
        g.shape->addChildShape(body.pose * body.offset, body.shape());
        g.childSlots.push_back(slot);
        ++mergedInWorld;
        if (!g.inWorld) {
            g.inWorld = true;
            ++groupsInWorld;
            world.addCollisionObject(g.object.get(), static_cast<int>(1u << g.layer),
                                     static_cast<int>(layerMasks[g.layer]));
        } else {
            world.updateSingleAabb(g.object.get());
        }
        wakeNeighbours(g.object.get());
    }

    // Takes child `child` out of the group's compound. The compound moves its last child into the gap;
    // the list of bodies (and the mesh tree's place) follows it.
    void removeChild(MergedGroup& g, std::size_t child) {
        g.shape->removeChildShapeByIndex(static_cast<int>(child));
        g.childSlots[child] = g.childSlots.back();
        g.childSlots.pop_back();
        if (child >= g.childSlots.size()) return;
        if (g.childSlots[child] >= kMeshChild)
            g.bundles[g.childSlots[child] - kMeshChild].child = static_cast<int>(child);
        else
            bodies[g.childSlots[child]].child = static_cast<int>(child);
    }

    void leaveGroup(BodyRecord& body) {
        ++sceneryVersion;
        MergedGroup& g = groups[body.group - 1];
        --mergedInWorld;
        if (body.mesh) {
            const auto part = static_cast<std::size_t>(body.child);
            g.meshSlots[part] = g.meshSlots.back();
            g.meshSlots.pop_back();
            if (part < g.meshSlots.size()) bodies[g.meshSlots[part]].child = static_cast<int>(part);
            body.child = -1;
            g.meshDirty = meshesDirty = true;
            return;
        }
        removeChild(g, static_cast<std::size_t>(body.child));
        body.child = -1;
        if (g.childSlots.empty()) {
            world.removeCollisionObject(g.object.get());
            g.inWorld = false;
            --groupsInWorld;
            return;
        }
        g.shape->recalculateLocalAabb();
        wakeNeighbours(g.object.get());
        world.updateSingleAabb(g.object.get());
    }

    // Builds the group's mesh tree again from its bodies' triangles, each part placed by its body's pose.
    void rebuildMeshes(MergedGroup& g) {
        g.meshDirty = false;
        while (!g.bundles.empty()) {
            removeChild(g, static_cast<std::size_t>(g.bundles.back().child));
            g.bundles.pop_back();
        }
        g.meshVertices.clear();
        g.meshes.clear();
        if (g.meshSlots.empty()) {
            g.meshVertices.shrink_to_fit();
            return;
        }
        std::size_t vertexFloats = 0;
        for (std::uint32_t slot : g.meshSlots) vertexFloats += bodies[slot].mesh->vertices.size();
        // Exactly the room the parts take: a group is built once and then stands.
        if (g.meshVertices.capacity() != vertexFloats) std::vector<float>().swap(g.meshVertices);
        g.meshVertices.reserve(vertexFloats);
        g.meshes.reserve(g.meshSlots.size());
        std::vector<std::size_t> vertexAt;                                // where each part starts
        std::map<std::pair<int, int>, std::vector<std::size_t>> squares;  // the parts standing in each
        for (std::size_t part = 0; part < g.meshSlots.size(); ++part) {
            const BodyRecord& body = bodies[g.meshSlots[part]];
            const std::vector<float>& local = body.mesh->vertices;
            g.meshes.push_back(body.mesh);
            vertexAt.push_back(g.meshVertices.size());
            for (std::size_t i = 0; i + 2 < local.size(); i += 3) {
                const btVector3 v = body.pose * btVector3(local[i], local[i + 1], local[i + 2]);
                g.meshVertices.insert(g.meshVertices.end(), {v.x(), v.y(), v.z()});
            }
            const btVector3& at = body.pose.getOrigin();
            squares[{int(std::floor(at.x() / kMeshSquare)), int(std::floor(at.z() / kMeshSquare))}].push_back(
                part);
        }
        for (const auto& [square, parts] : squares) {
            MeshBundle& bundle = g.bundles.emplace_back();
            bundle.array = std::make_unique<btTriangleIndexVertexArray>();
            std::size_t next = 0;
            for (std::size_t part = 0; part <= parts.back(); ++part) {
                const bool own = next < parts.size() && parts[next] == part;
                if (own) ++next;
                const BodyMesh& local = *g.meshes[part];
                btIndexedMesh mesh;
                mesh.m_numTriangles = own ? static_cast<int>(local.indices.size() / 3) : 0;
                mesh.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(local.indices.data());
                mesh.m_triangleIndexStride = 3 * sizeof(int);
                mesh.m_numVertices = own ? static_cast<int>(local.vertices.size() / 3) : 0;
                mesh.m_vertexBase =
                    reinterpret_cast<const unsigned char*>(g.meshVertices.data() + vertexAt[part]);
                mesh.m_vertexStride = 3 * sizeof(float);
                mesh.m_indexType = PHY_INTEGER;
                mesh.m_vertexType = PHY_FLOAT;
                bundle.array->addIndexedMesh(mesh, PHY_INTEGER);
            }
            bundle.shape = std::make_unique<btBvhTriangleMeshShape>(bundle.array.get(), true);
            bundle.child = g.shape->getNumChildShapes();
            g.shape->addChildShape(btTransform::getIdentity(), bundle.shape.get());
            g.childSlots.push_back(kMeshChild + static_cast<std::uint32_t>(g.bundles.size() - 1));
        }
    }

    // Brings every group whose meshes changed up to date, before anything looks at the world.
    void settle() {
        if (!meshesDirty) return;
        meshesDirty = false;
        ++sceneryVersion;
        for (MergedGroup& g : groups) {
            if (!g.meshDirty) continue;
            rebuildMeshes(g);
            const bool has = !g.childSlots.empty();
            if (has && !g.inWorld) {
                g.inWorld = true;
                ++groupsInWorld;
                world.addCollisionObject(g.object.get(), static_cast<int>(1u << g.layer),
                                         static_cast<int>(layerMasks[g.layer]));
            } else if (!has && g.inWorld) {
                world.removeCollisionObject(g.object.get());
                g.inWorld = false;
                --groupsInWorld;
                continue;
            } else if (has) {
                g.shape->recalculateLocalAabb();
                world.updateSingleAabb(g.object.get());
            }
            wakeNeighbours(g.object.get());
        }
    }

    // A merged body that must stand alone from now on (it became a trigger): its own object.
    void unmerge(BodyRecord& body, std::uint32_t slot) {
        if (!body.mergeGroup) return;
        const bool wasIn = body.child >= 0;
        if (wasIn) leaveGroup(body);
        body.mergeGroup = 0;
        body.group = 0;
        if (body.shapes.empty() && body.mesh)
            body.shapes.emplace_back(new btBvhTriangleMeshShape(body.mesh->array.get(), true));
        if (body.offset != btTransform::getIdentity()) {
            auto* parent = new btCompoundShape(false, 1);
            parent->addChildShape(body.offset, body.shape());
            body.shapes.emplace_back(parent);
        }
        auto object = std::make_unique<btCollisionObject>();
        object->setCollisionShape(body.shape());
        object->setWorldTransform(body.pose);
        object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
        object->setFriction(0.5f);
        object->forceActivationState(ISLAND_SLEEPING);
        object->setUserIndex(static_cast<int>(slot));
        body.object = std::move(object);
        if (wasIn) insert(body);
    }

    void insert(BodyRecord& body) {
        ++sceneryVersion;
        if (body.mergeGroup) {
            joinGroup(body, static_cast<std::uint32_t>(&body - bodies.data()));
            return;
        }
        const int group = static_cast<int>(1u << body.layer);
        const int mask = static_cast<int>(layerMasks[body.layer]);
        if (body.rigid) {
            world.addRigidBody(body.rigid, group, mask);
        } else {
            world.addCollisionObject(body.object.get(), group, mask);
        }
    }

    void extract(BodyRecord& body) {
        ++sceneryVersion;
        if (body.mergeGroup) {
            if (body.child >= 0) leaveGroup(body);
            return;
        }
        if (body.rigid) {
            world.removeRigidBody(body.rigid);
        } else {
            world.removeCollisionObject(body.object.get());
        }
    }

    // Takes a body out of the broadphase and puts it back, so its pairs are chosen again under the
    // current layer table and body rules. Ongoing touches that still hold are found again in the next step.
    void refilter(BodyRecord& body) {
        if (!body.enabled) return;
        extract(body);
        insert(body);
    }

    // Queues an Exit for every touch the body had and forgets those touches.
    void reportExitsOf(std::uint32_t slot) {
        std::size_t kept = 0;
        for (Touch& touch : previous) {
            if (touch.event.bodyA.slot == slot || touch.event.bodyB.slot == slot) {
                ContactEvent exit = touch.event;
                exit.kind = exit.isTrigger() ? ContactKind::TriggerExit : ContactKind::CollisionExit;
                events.push_back(exit);
            } else {
                previous[kept++] = touch;
            }
        }
        previous.resize(kept);
    }

    void syncJointsOf(std::uint32_t slot) {
        for (JointRecord& joint : joints) {
            if (!joint.alive || (joint.a.slot != slot && (joint.b.isNone() || joint.b.slot != slot)))
                continue;
            const BodyRecord* a = find(joint.a);
            const BodyRecord* b = joint.b.isNone() ? nullptr : find(joint.b);
            const bool wantInWorld = a && a->enabled && (!b || b->enabled);
            if (wantInWorld && !joint.inWorld) world.addConstraint(joint.constraint.get(), true);
            if (!wantInWorld && joint.inWorld) world.removeConstraint(joint.constraint.get());
            joint.inWorld = wantInWorld;
        }
    }

    // A static collider moved by hand may now overlap sleeping bodies: wake them so they notice.
    void wakeNeighbours(btCollisionObject* object) {
        btBroadphaseProxy* proxy = object->getBroadphaseHandle();
        if (!proxy) return;
        btBroadphasePairArray& pairs = broadphase.getOverlappingPairCache()->getOverlappingPairArray();
        for (int i = 0; i < pairs.size(); ++i) {
            btBroadphaseProxy* other = nullptr;
            if (pairs[i].m_pProxy0 == proxy) other = pairs[i].m_pProxy1;
            if (pairs[i].m_pProxy1 == proxy) other = pairs[i].m_pProxy0;
            if (other) static_cast<btCollisionObject*>(other->m_clientObject)->activate();
        }
    }

    // The body mesh of these triangles: one already held by another body if the same, else a new one.
    std::shared_ptr<BodyMesh> shareMesh(std::vector<float> vertices, std::vector<int> indices) {
        auto bytes = [](const auto& v) {
            return std::string_view(reinterpret_cast<const char*>(v.data()), v.size() * sizeof(v[0]));
        };
        const std::size_t key = std::hash<std::string_view>()(bytes(vertices)) * 31 +
                                std::hash<std::string_view>()(bytes(indices));
        auto [first, last] = meshCache.equal_range(key);
        for (auto it = first; it != last;) {
            std::shared_ptr<BodyMesh> held = it->second.lock();
            if (!held) {
                it = meshCache.erase(it);
                continue;
            }
            if (bytes(held->vertices) == bytes(vertices) && bytes(held->indices) == bytes(indices))
                return held;
            ++it;
        }
        auto mesh = std::make_shared<BodyMesh>();
        mesh->vertices = std::move(vertices);
        mesh->indices = std::move(indices);
        btIndexedMesh part;
        part.m_numTriangles = static_cast<int>(mesh->indices.size() / 3);
        part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(mesh->indices.data());
        part.m_triangleIndexStride = 3 * sizeof(int);
        part.m_numVertices = static_cast<int>(mesh->vertices.size() / 3);
        part.m_vertexBase = reinterpret_cast<const unsigned char*>(mesh->vertices.data());
        part.m_vertexStride = 3 * sizeof(float);
        part.m_indexType = PHY_INTEGER;
        part.m_vertexType = PHY_FLOAT;
        mesh->array = std::make_unique<btTriangleIndexVertexArray>();
        mesh->array->addIndexedMesh(part, PHY_INTEGER);
        meshCache.emplace(key, mesh);
        return mesh;
    }

    void buildShape(const BodyDesc& desc, BodyRecord& body) {
        const bool offset = desc.center != glm::vec3(0.0f);
        auto own = [&](btCollisionShape* shape) {
            body.shapes.emplace_back(shape);
            return shape;
        };
        btCollisionShape* core = nullptr;
        if (const auto* box = std::get_if<BoxShape>(&desc.shape)) {
            core = own(new btBoxShape(toBullet(box->halfExtents)));
        } else if (const auto* sphere = std::get_if<SphereShape>(&desc.shape)) {
            core = own(new btSphereShape(sphere->radius));
        } else if (const auto* capsule = std::get_if<CapsuleShape>(&desc.shape)) {
            const float cylinder = capsule->height - 2.0f * capsule->radius;
            core = cylinder > 0.0f ? own(new btCapsuleShape(capsule->radius, cylinder))
                                   : own(new btSphereShape(capsule->radius));
        } else if (const auto* mesh = std::get_if<MeshShape>(&desc.shape)) {
            // The offset is baked into the vertices: a mesh cannot sit inside a compound here.
            std::vector<float> vertices;
            vertices.reserve(mesh->vertices.size() * 3);
            for (glm::vec3 v : mesh->vertices) {
                v += desc.center;
                vertices.insert(vertices.end(), {v.x, v.y, v.z});
            }
            body.mesh =
                shareMesh(std::move(vertices), std::vector<int>(mesh->indices.begin(), mesh->indices.end()));
            // A merged mesh stands in its group's trees: its own tree is built only if it ever has to
            // stand alone (see unmerge).
            if (!body.mergeGroup) own(new btBvhTriangleMeshShape(body.mesh->array.get(), true));
            return;
        } else if (const auto* compound = std::get_if<BoxCompoundShape>(&desc.shape)) {
            // Children first; the compound (last in `shapes`) is the body's shape. The offset moves every
            // child.
            std::vector<btCollisionShape*> children;
            for (const CompoundBox& box : compound->boxes)
                children.push_back(own(new btBoxShape(toBullet(box.halfExtents))));
            auto* parent = new btCompoundShape(true, static_cast<int>(children.size()));
            for (std::size_t i = 0; i < children.size(); ++i) {
                const CompoundBox& box = compound->boxes[i];
                parent->addChildShape(
                    toTransform(box.center + desc.center, normalizedOrIdentity(box.rotation)), children[i]);
            }
            own(parent);
            return;
        }
        if (offset && body.mergeGroup) {
            body.offset = toTransform(desc.center, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        } else if (offset) {
            auto* parent = new btCompoundShape(false, 1);
            parent->addChildShape(toTransform(desc.center, glm::quat(1.0f, 0.0f, 0.0f, 0.0f)), core);
            own(parent);
        }
    }

    void makeObject(const BodyDesc& desc, BodyRecord& body, std::uint32_t slot) {
        const btTransform start = toTransform(desc.position, normalizedOrIdentity(desc.rotation));
        if (body.mergeGroup) {  // a child of its group's compound: no object of its own
            body.pose = start;
            return;
        }
        if (desc.type == BodyType::Static) {
            auto object = std::make_unique<btCollisionObject>();
            object->setCollisionShape(body.shape());
            object->setWorldTransform(start);
            object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
            object->setFriction(desc.friction);
            object->setRestitution(desc.restitution);
            // Asleep, a static collider is skipped by the per-step bounds update and by the islands.
            object->forceActivationState(ISLAND_SLEEPING);
            body.object = std::move(object);
        } else {
            btVector3 inertia(0.0f, 0.0f, 0.0f);
            const float mass = desc.type == BodyType::Dynamic ? desc.mass : 0.0f;
            if (mass > 0.0f) body.shape()->calculateLocalInertia(mass, inertia);
            btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, body.shape(), inertia);
            info.m_startWorldTransform = start;
            info.m_friction = desc.friction;
            info.m_restitution = desc.restitution;
            info.m_linearDamping = desc.linearDamping;
            info.m_angularDamping = desc.angularDamping;
            auto rigid = std::make_unique<btRigidBody>(info);
            if (desc.type == BodyType::Kinematic) {
                rigid->setCollisionFlags((rigid->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                                         btCollisionObject::CF_KINEMATIC_OBJECT);
                rigid->forceActivationState(DISABLE_DEACTIVATION);
            } else {
                rigid->setGravity(toBullet(gravity));
            }
            body.rigid = rigid.get();
            body.object = std::move(rigid);
        }
        if (desc.trigger) {
            body.object->setCollisionFlags(body.object->getCollisionFlags() |
                                           btCollisionObject::CF_NO_CONTACT_RESPONSE);
        }
        body.object->setUserIndex(static_cast<int>(slot));
    }

    // Reads the touching pairs the narrow phase found in this step and queues Enter / Stay / Exit.
    void reportContacts() {
        current.clear();
        const int manifolds = dispatcher.getNumManifolds();
        for (int m = 0; m < manifolds; ++m) {
            const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(m);
            const int points = manifold->getNumContacts();
            if (points == 0) continue;
            int deepest = 0;
            for (int i = 1; i < points; ++i) {
                if (manifold->getContactPoint(i).getDistance() <
                    manifold->getContactPoint(deepest).getDistance()) {
                    deepest = i;
                }
            }
            const btManifoldPoint& point = manifold->getContactPoint(deepest);
            // A merged group's child index names the building that was touched.
            std::uint32_t slotA = slotOf(manifold->getBody0(), point.m_partId0, point.m_index0);
            std::uint32_t slotB = slotOf(manifold->getBody1(), point.m_partId1, point.m_index1);
            const BodyRecord* a = &bodies[slotA];
            const BodyRecord* b = &bodies[slotB];
            // A pair made before a body changed type may linger in the broadphase; the rules still hold.
            if (!PairFilter::wanted(*a, *b)) continue;
            const bool trigger = a->trigger || b->trigger;
            if (point.getDistance() > (trigger ? 0.0f : kCollisionTouchDistance)) continue;
            glm::vec3 normal = toGlm(point.m_normalWorldOnB);  // from body1 towards body0
            const bool swap = trigger ? b->trigger : slotB < slotA;
            if (swap) {
                std::swap(slotA, slotB);
                std::swap(a, b);
                normal = -normal;
            }
            Touch touch;
            touch.pairKey = (std::uint64_t(slotA) << 32) | slotB;
            touch.depth = point.getDistance();
            touch.event.kind = trigger ? ContactKind::TriggerStay : ContactKind::CollisionStay;
            touch.event.bodyA = idOf(slotA);
            touch.event.bodyB = idOf(slotB);
            touch.event.keyA = a->key;
            touch.event.keyB = b->key;
            touch.event.layerA = a->layer;
            touch.event.layerB = b->layer;
            touch.event.point = toGlm(point.getPositionWorldOnB() + point.getPositionWorldOnA()) * 0.5f;
            touch.event.normal = normal;
            current.push_back(touch);
        }
        // A pair may have several manifolds (compound children, mesh parts): keep its deepest point.
        std::sort(current.begin(), current.end(), [](const Touch& l, const Touch& r) {
            return l.pairKey != r.pairKey ? l.pairKey < r.pairKey : l.depth < r.depth;
        });
        current.erase(std::unique(current.begin(), current.end(),
                                  [](const Touch& l, const Touch& r) { return l.pairKey == r.pairKey; }),
                      current.end());

        auto byKey = [](const Touch& touch, std::uint64_t key) { return touch.pairKey < key; };
        auto has = [&](const std::vector<Touch>& set, std::uint64_t key) {
            auto it = std::lower_bound(set.begin(), set.end(), key, byKey);
            return it != set.end() && it->pairKey == key;
        };
        for (const Touch& touch : previous) {
            if (has(current, touch.pairKey)) continue;
            ContactEvent exit = touch.event;
            exit.kind = exit.isTrigger() ? ContactKind::TriggerExit : ContactKind::CollisionExit;
            events.push_back(exit);
        }
        for (const Touch& touch : current) {
            ContactEvent event = touch.event;
            if (!has(previous, touch.pairKey)) {
                event.kind = event.isTrigger() ? ContactKind::TriggerEnter : ContactKind::CollisionEnter;
            }
            events.push_back(event);
        }
        std::swap(previous, current);
    }

    // The Bullet bodies a joint connects. `b` none or static means the world (a static body never moves by
    // itself, so holding to where it stands now is the same); `b` then becomes none.
    bool jointEnds(BodyId a, BodyId& b, btRigidBody*& rigidA, btRigidBody*& rigidB) {
        BodyRecord* bodyA = find(a);
        BodyRecord* bodyB = b.isNone() ? nullptr : find(b);
        if (!bodyA || !bodyA->rigid || (!b.isNone() && !bodyB) || a == b) return false;
        if (bodyB && !bodyB->rigid) {
            b = BodyId{};
            bodyB = nullptr;
        }
        rigidA = bodyA->rigid;
        rigidB = bodyB ? bodyB->rigid : &worldAnchor;
        return true;
    }

    JointId storeJoint(BodyId a, BodyId b, std::unique_ptr<btTypedConstraint> constraint) {
        std::uint32_t slot = 0;
        if (!freeJointSlots.empty()) {
            slot = freeJointSlots.back();
            freeJointSlots.pop_back();
        } else {
            slot = static_cast<std::uint32_t>(joints.size());
            joints.emplace_back();
        }
        JointRecord& joint = joints[slot];
        joint.generation = joint.generation + 1 == 0 ? 1 : joint.generation + 1;
        joint.alive = true;
        joint.inWorld = false;
        joint.a = a;
        joint.b = b;
        joint.constraint = std::move(constraint);
        syncJointsOf(a.slot);
        find(a)->rigid->activate(true);
        return JointId{slot, joint.generation};
    }

    std::optional<QueryHit> hitOf(const btCollisionObject* object, int part, int child,
                                  const btVector3& point, btVector3 normal, float distance) const {
        if (!object) return std::nullopt;
        const std::uint32_t slot = slotOf(object, part, child);
        const BodyRecord& body = bodies[slot];
        if (normal.length2() > 0.0f) normal.normalize();
        return QueryHit{toGlm(point), toGlm(normal), distance, idOf(slot), body.key, body.layer};
    }
};

namespace {

bool queryWants(const btBroadphaseProxy* proxy, std::uint32_t mask, bool hitTriggers) {
    if ((static_cast<std::uint32_t>(proxy->m_collisionFilterGroup) & mask) == 0) return false;
    const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    return hitTriggers || object->hasContactResponse();
}

struct RayQuery : btCollisionWorld::ClosestRayResultCallback {
    std::uint32_t mask = 0;
    bool hitTriggers = false;
    RayQuery(const btVector3& from, const btVector3& to) : ClosestRayResultCallback(from, to) {
        // For the shapes the precise test hands back to Bullet: GJK is the more accurate of its two.
        m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return queryWants(proxy, mask, hitTriggers);
    }
    // The child of a compound that was hit, or the mesh part and triangle (the nearest hit is the last
    // one taken).
    int part = -1, child = -1;
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
        part = r.m_localShapeInfo ? r.m_localShapeInfo->m_shapePart : -1;
        child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        return ClosestRayResultCallback::addSingleResult(r, normalInWorld);
    }
};

struct SweepQuery : btCollisionWorld::ClosestConvexResultCallback {
    std::uint32_t mask = 0;
    bool hitTriggers = false;
    SweepQuery(const btVector3& from, const btVector3& to) : ClosestConvexResultCallback(from, to) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return queryWants(proxy, mask, hitTriggers);
    }
    int part = -1, child = -1;
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
        part = r.m_localShapeInfo ? r.m_localShapeInfo->m_shapePart : -1;
        child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        return ClosestConvexResultCallback::addSingleResult(r, normalInWorld);
    }
};

// A swept capsule's callback: leaves out one body, and the surfaces the move does not run into.
struct CapsuleSweepQuery : SweepQuery {
    const btCollisionObject* ignore = nullptr;
    btVector3 direction;
    CapsuleSweepQuery(const btVector3& from, const btVector3& to)
        : SweepQuery(from, to), direction((to - from).normalized()) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return proxy->m_clientObject != ignore && SweepQuery::needsCollision(proxy);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        const btVector3 normal =
            normalInWorldSpace ? r.m_hitNormalLocal
                               : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // Sliding along a wall or lifting off a floor it rests on must not stop the capsule.
        if (normal.dot(direction) > -1e-3f) return m_closestHitFraction;
        return SweepQuery::addSingleResult(r, normalInWorldSpace);
    }
};

// Collects the deepest point per body of a capsule's contact test.
struct CapsuleContactQuery : btCollisionWorld::ContactResultCallback {
    const btCollisionObject* self = nullptr;
    const btCollisionObject* ignore = nullptr;
    std::uint32_t mask = 0;
    bool hitTriggers = false;
    // Every point; the deepest per body is chosen once the points are named (a merged group holds many).
    struct Found {
        const btCollisionObject* object;
        int part, child;
        btVector3 point, normal;
        float distance;
    };
    std::vector<Found> found;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return proxy->m_clientObject != ignore && proxy->m_clientObject != self &&
               queryWants(proxy, mask, hitTriggers);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int partA, int indexA,
                             const btCollisionObjectWrapper* b, int partB, int indexB) override {
        // The normal on B points towards A: turn it to point at the capsule.
        const bool capsuleIsA = a->getCollisionObject() == self;
        const btCollisionObject* other = capsuleIsA ? b->getCollisionObject() : a->getCollisionObject();
        const btVector3 normal = capsuleIsA ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
        const btVector3 point = capsuleIsA ? cp.getPositionWorldOnB() : cp.getPositionWorldOnA();
        const float distance = cp.getDistance();
        found.push_back(
            Found{other, capsuleIsA ? partB : partA, capsuleIsA ? indexB : indexA, point, normal, distance});
        return 0;
    }
};

// A unit direction, or none when the direction or the distance cannot make a query.
std::optional<glm::vec3> queryDirection(glm::vec3 direction, float distance) {
    const float len = glm::length(direction);
    if (!(len > 1e-6f) || !(distance > 0.0f) || !std::isfinite(distance)) return std::nullopt;
    return direction / len;
}

}  // namespace

PhysicsWorld::PhysicsWorld(const PhysicsSettings& settings) : impl_(std::make_unique<Impl>(settings)) {}

PhysicsWorld::~PhysicsWorld() = default;

AddBodyResult PhysicsWorld::addBody(const BodyDesc& desc) {
    if (std::string problem = descProblem(desc); !problem.empty()) return AddBodyResult{BodyId{}, problem};
    Impl& w = *impl_;
    std::uint32_t slot = 0;
    if (!w.freeBodySlots.empty()) {
        slot = w.freeBodySlots.back();
        w.freeBodySlots.pop_back();
    } else {
        slot = static_cast<std::uint32_t>(w.bodies.size());
        w.bodies.emplace_back();
    }
    BodyRecord& body = w.bodies[slot];
    const std::uint32_t generation = body.generation + 1 == 0 ? 1 : body.generation + 1;
    body = BodyRecord{};
    body.generation = generation;
    body.alive = true;
    body.type = desc.type;
    body.canBeDynamic = desc.type == BodyType::Dynamic;
    body.trigger = desc.trigger;
    body.enabled = desc.enabled;
    body.layer = desc.layer;
    body.key = desc.userKey;
    body.mass = desc.mass;
    const bool mergeable =
        std::holds_alternative<BoxShape>(desc.shape) || std::holds_alternative<SphereShape>(desc.shape) ||
        std::holds_alternative<CapsuleShape>(desc.shape) || std::holds_alternative<MeshShape>(desc.shape);
    if (desc.mergeGroup && desc.type == BodyType::Static && !desc.trigger && mergeable)
        body.mergeGroup = desc.mergeGroup;
    w.buildShape(desc, body);
    w.makeObject(desc, body, slot);
    if (body.enabled) w.insert(body);
    ++w.liveBodies;
    return AddBodyResult{w.idOf(slot), {}};
}

void PhysicsWorld::removeBody(BodyId id) {
    Impl& w = *impl_;
    BodyRecord* body = w.find(id);
    if (!body) return;
    for (std::uint32_t j = 0; j < w.joints.size(); ++j) {
        const JointRecord& joint = w.joints[j];
        if (joint.alive && (joint.a == id || joint.b == id)) removeJoint(JointId{j, joint.generation});
    }
    if (body->enabled) w.extract(*body);
    w.reportExitsOf(id.slot);
    const std::uint32_t generation = body->generation;
    *body = BodyRecord{};
    body->generation = generation;
    w.freeBodySlots.push_back(id.slot);
    --w.liveBodies;
}

bool PhysicsWorld::contains(BodyId id) const {
    return impl_->find(id) != nullptr;
}

std::size_t PhysicsWorld::bodyCount() const {
    return impl_->liveBodies;
}

std::size_t PhysicsWorld::bulletObjectCount() const {
    impl_->settle();
    return static_cast<std::size_t>(impl_->world.getNumCollisionObjects());
}

void PhysicsWorld::setEnabled(BodyId id, bool enabled) {
    Impl& w = *impl_;
    BodyRecord* body = w.find(id);
    if (!body || body->enabled == enabled) return;
    if (enabled) {
        body->enabled = true;
        w.insert(*body);
        if (body->rigid) body->rigid->activate(true);
    } else {
        w.extract(*body);
        body->enabled = false;
        w.reportExitsOf(id.slot);
    }
    w.syncJointsOf(id.slot);
}

bool PhysicsWorld::isEnabled(BodyId id) const {
    const BodyRecord* body = impl_->find(id);
    return body && body->enabled;
}

Pose PhysicsWorld::pose(BodyId id) const {
    const BodyRecord* body = impl_->find(id);
    if (!body) return {};
    const btTransform& t = body->mergeGroup ? body->pose : body->object->getWorldTransform();
    return Pose{toGlm(t.getOrigin()), toGlm(t.getRotation())};
}

void PhysicsWorld::setPose(BodyId id, const Pose& pose) {
    Impl& w = *impl_;
    BodyRecord* body = w.find(id);
    if (!body) return;
    const btTransform t = toTransform(pose.position, normalizedOrIdentity(pose.rotation));
    if (body->mergeGroup) {
        body->pose = t;
        if (body->child < 0) return;
        MergedGroup& g = w.groups[body->group - 1];
        if (body->mesh) {
            g.meshDirty = w.meshesDirty = true;
            return;
        }
        g.shape->updateChildTransform(body->child, t * body->offset, true);
        ++w.sceneryVersion;
        w.world.updateSingleAabb(g.object.get());
        w.wakeNeighbours(g.object.get());
        return;
    }
    body->object->setWorldTransform(t);
    if (body->type == BodyType::Dynamic) {
        // No motion from the jump itself: the body simply is elsewhere.
        body->rigid->setInterpolationWorldTransform(t);
        body->rigid->activate(true);
    }
    if (!body->enabled) return;
    w.world.updateSingleAabb(body->object.get());
    if (body->type == BodyType::Static) {
        ++w.sceneryVersion;
        w.wakeNeighbours(body->object.get());
    }
}

glm::vec3 PhysicsWorld::linearVelocity(BodyId id) const {
    const BodyRecord* body = impl_->find(id);
    return body && body->rigid ? toGlm(body->rigid->getLinearVelocity()) : glm::vec3(0.0f);
}

glm::vec3 PhysicsWorld::angularVelocity(BodyId id) const {
    const BodyRecord* body = impl_->find(id);
    return body && body->rigid ? toGlm(body->rigid->getAngularVelocity()) : glm::vec3(0.0f);
}

void PhysicsWorld::setLinearVelocity(BodyId id, glm::vec3 velocity) {
    BodyRecord* body = impl_->find(id);
    if (!body || body->type != BodyType::Dynamic) return;
    body->rigid->setLinearVelocity(toBullet(velocity));
    body->rigid->activate(true);
}

void PhysicsWorld::setAngularVelocity(BodyId id, glm::vec3 velocity) {
    BodyRecord* body = impl_->find(id);
    if (!body || body->type != BodyType::Dynamic) return;
    body->rigid->setAngularVelocity(toBullet(velocity));
    body->rigid->activate(true);
}

void PhysicsWorld::applyForce(BodyId id, glm::vec3 force) {
    BodyRecord* body = impl_->find(id);
    if (!body || body->type != BodyType::Dynamic) return;
    body->rigid->applyCentralForce(toBullet(force));
    body->rigid->activate(true);
}

void PhysicsWorld::applyImpulse(BodyId id, glm::vec3 impulse, glm::vec3 worldPoint) {
    BodyRecord* body = impl_->find(id);
    if (!body || body->type != BodyType::Dynamic) return;
    body->rigid->applyImpulse(toBullet(impulse),
                              toBullet(worldPoint) - body->rigid->getCenterOfMassPosition());
    body->rigid->activate(true);
}

BodyType PhysicsWorld::bodyType(BodyId id) const {
    const BodyRecord* body = impl_->find(id);
    return body ? body->type : BodyType::Static;
}

void PhysicsWorld::setKinematic(BodyId id, bool kinematic) {
    Impl& w = *impl_;
    BodyRecord* body = w.find(id);
    if (!body || !body->canBeDynamic || (body->type == BodyType::Kinematic) == kinematic) return;
    btRigidBody& rigid = *body->rigid;
    if (body->enabled) w.extract(*body);
    if (kinematic) {
        body->type = BodyType::Kinematic;
        rigid.setLinearVelocity(btVector3(0.0f, 0.0f, 0.0f));
        rigid.setAngularVelocity(btVector3(0.0f, 0.0f, 0.0f));
        rigid.setMassProps(0.0f, btVector3(0.0f, 0.0f, 0.0f));
        rigid.setCollisionFlags((rigid.getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                                btCollisionObject::CF_KINEMATIC_OBJECT);
        // It holds where it stands: no move since the last step, so no velocity in the next one.
        rigid.setInterpolationWorldTransform(rigid.getWorldTransform());
        rigid.forceActivationState(DISABLE_DEACTIVATION);
    } else {
        body->type = BodyType::Dynamic;
        btVector3 inertia(0.0f, 0.0f, 0.0f);
        body->shape()->calculateLocalInertia(body->mass, inertia);
        rigid.setCollisionFlags(rigid.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
        rigid.setMassProps(body->mass, inertia);
        rigid.setGravity(toBullet(w.gravity));
        rigid.forceActivationState(body->alwaysAwake ? DISABLE_DEACTIVATION : ACTIVE_TAG);
        rigid.activate(true);
    }
    rigid.updateInertiaTensor();
    rigid.clearForces();
    if (body->enabled) w.insert(*body);
}

bool PhysicsWorld::isKinematic(BodyId id) const {
    return bodyType(id) == BodyType::Kinematic;
}

void PhysicsWorld::setTrigger(BodyId id, bool trigger) {
    Impl& w = *impl_;
    BodyRecord* body = w.find(id);
    if (!body || body->trigger == trigger) return;
    // What touched it so far touched a different kind of collider: those touches end here.
    w.reportExitsOf(id.slot);
    w.unmerge(*body, id.slot);
    body->trigger = trigger;
    const int flags = body->object->getCollisionFlags();
    body->object->setCollisionFlags(trigger ? flags | btCollisionObject::CF_NO_CONTACT_RESPONSE
                                            : flags & ~btCollisionObject::CF_NO_CONTACT_RESPONSE);
    w.refilter(*body);
}

bool PhysicsWorld::isTrigger(BodyId id) const {
    const BodyRecord* body = impl_->find(id);
    return body && body->trigger;
}

void PhysicsWorld::setLayer(BodyId id, int layer) {
    assert(layer >= 0 && layer < kLayerCount && "physics layers are 0..31");
    Impl& w = *impl_;
    BodyRecord* body = w.find(id);
    if (!body || layer < 0 || layer >= kLayerCount || body->layer == layer) return;
    body->layer = layer;
    w.refilter(*body);
}

int PhysicsWorld::layer(BodyId id) const {
    const BodyRecord* body = impl_->find(id);
    return body ? body->layer : 0;
}

std::uint64_t PhysicsWorld::userKey(BodyId id) const {
    const BodyRecord* body = impl_->find(id);
    return body ? body->key : 0;
}

void PhysicsWorld::setAlwaysAwake(BodyId id, bool awake) {
    BodyRecord* body = impl_->find(id);
    if (!body || !body->rigid) return;
    body->alwaysAwake = awake;
    if (body->type == BodyType::Dynamic)
        body->rigid->forceActivationState(awake ? DISABLE_DEACTIVATION : ACTIVE_TAG);
}

void PhysicsWorld::setLayersCollide(int layerA, int layerB, bool collide) {
    assert(layerA >= 0 && layerA < kLayerCount && layerB >= 0 && layerB < kLayerCount &&
           "physics layers are 0..31");
    if (layerA < 0 || layerA >= kLayerCount || layerB < 0 || layerB >= kLayerCount) return;
    Impl& w = *impl_;
    if (layersCollide(layerA, layerB) == collide) return;
    auto set = [&](int row, int column) {
        w.layerMasks[row] =
            collide ? w.layerMasks[row] | (1u << column) : w.layerMasks[row] & ~(1u << column);
    };
    set(layerA, layerB);
    set(layerB, layerA);
    // Every pair worth having involves a moving body or a trigger, so choosing their pairs again is enough;
    // the statics only need their masks brought up to date.
    for (MergedGroup& g : w.groups)
        if (g.inWorld)
            g.object->getBroadphaseHandle()->m_collisionFilterMask = static_cast<int>(w.layerMasks[g.layer]);
    for (BodyRecord& body : w.bodies) {
        if (!body.alive || !body.enabled || body.mergeGroup) continue;
        if (body.type == BodyType::Static && !body.trigger) {
            body.object->getBroadphaseHandle()->m_collisionFilterMask =
                static_cast<int>(w.layerMasks[body.layer]);
        } else {
            w.refilter(body);
        }
    }
}

bool PhysicsWorld::layersCollide(int layerA, int layerB) const {
    if (layerA < 0 || layerA >= kLayerCount || layerB < 0 || layerB >= kLayerCount) return false;
    return (impl_->layerMasks[layerA] & (1u << layerB)) != 0;
}

LayerMask PhysicsWorld::collisionMask(int layer) const {
    if (layer < 0 || layer >= kLayerCount) return LayerMask::none();
    return LayerMask{impl_->layerMasks[layer]};
}

void PhysicsWorld::setGravity(glm::vec3 gravity) {
    impl_->setGravity(gravity);
}

glm::vec3 PhysicsWorld::gravity() const {
    return impl_->gravity;
}

void PhysicsWorld::step(float dt) {
    assert(dt > 0.0f && "the physics step must be positive");
    if (!(dt > 0.0f)) return;
    impl_->settle();
    // One step of exactly dt: the caller owns the fixed-step accumulator.
    impl_->world.stepSimulation(dt, 0, dt);
    impl_->reportContacts();
}

std::vector<ContactEvent> PhysicsWorld::drainEvents() {
    std::vector<ContactEvent> out;
    out.swap(impl_->events);
    return out;
}

void PhysicsWorld::setQueriesHitTriggers(bool hit) {
    impl_->queriesHitTriggers = hit;
}

bool PhysicsWorld::queriesHitTriggers() const {
    return impl_->queriesHitTriggers;
}

std::optional<QueryHit> PhysicsWorld::rayCast(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                              LayerMask mask) const {
    const std::optional<glm::vec3> dir = queryDirection(direction, maxDistance);
    if (!dir || mask.empty()) return std::nullopt;
    const btVector3 from = toBullet(origin);
    const btVector3 to = toBullet(origin + *dir * maxDistance);
    RayQuery query(from, to);
    query.mask = mask.bits;
    query.hitTriggers = impl_->queriesHitTriggers;
    impl_->settle();
    preciseRayTest(impl_->world, from, to, query);
    if (!query.hasHit()) return std::nullopt;
    return impl_->hitOf(query.m_collisionObject, query.part, query.child, query.m_hitPointWorld,
                        query.m_hitNormalWorld, query.m_closestHitFraction * maxDistance);
}

std::optional<QueryHit> PhysicsWorld::sphereCast(glm::vec3 origin, float radius, glm::vec3 direction,
                                                 float distance, LayerMask mask) const {
    const std::optional<glm::vec3> dir = queryDirection(direction, distance);
    if (!dir || mask.empty() || !(radius > 0.0f)) return std::nullopt;
    const btVector3 from = toBullet(origin);
    const btVector3 to = toBullet(origin + *dir * distance);
    btSphereShape sphere(radius);
    SweepQuery query(from, to);
    query.mask = mask.bits;
    query.hitTriggers = impl_->queriesHitTriggers;
    const btQuaternion none(0.0f, 0.0f, 0.0f, 1.0f);
    impl_->settle();
    impl_->world.convexSweepTest(&sphere, btTransform(none, from), btTransform(none, to), query);
    if (!query.hasHit()) return std::nullopt;
    return impl_->hitOf(query.m_hitCollisionObject, query.part, query.child, query.m_hitPointWorld,
                        query.m_hitNormalWorld, query.m_closestHitFraction * distance);
}

namespace {

btCapsuleShape capsuleShape(const UprightCapsule& c) {
    return btCapsuleShape(c.radius, std::max(0.0f, c.height - 2.0f * c.radius));
}

}  // namespace

std::optional<QueryHit> PhysicsWorld::capsuleCast(const UprightCapsule& capsule, glm::vec3 direction,
                                                  float distance, LayerMask mask, BodyId ignore) const {
    const std::optional<glm::vec3> dir = queryDirection(direction, distance);
    if (!dir || mask.empty() || !(capsule.radius > 0.0f)) return std::nullopt;
    const btVector3 from = toBullet(capsule.center);
    const btVector3 to = toBullet(capsule.center + *dir * distance);
    btCapsuleShape shape = capsuleShape(capsule);
    CapsuleSweepQuery query(from, to);
    query.mask = mask.bits;
    query.hitTriggers = impl_->queriesHitTriggers;
    if (const BodyRecord* body = impl_->find(ignore)) query.ignore = body->object.get();
    const btQuaternion none(0.0f, 0.0f, 0.0f, 1.0f);
    impl_->settle();
    impl_->world.convexSweepTest(&shape, btTransform(none, from), btTransform(none, to), query);
    if (!query.hasHit()) return std::nullopt;
    return impl_->hitOf(query.m_hitCollisionObject, query.part, query.child, query.m_hitPointWorld,
                        query.m_hitNormalWorld, query.m_closestHitFraction * distance);
}

std::vector<QueryHit> PhysicsWorld::capsuleContacts(const UprightCapsule& capsule, float margin,
                                                    LayerMask mask, BodyId ignore) const {
    std::vector<QueryHit> out;
    if (mask.empty() || !(capsule.radius > 0.0f)) return out;
    btCapsuleShape shape = capsuleShape(capsule);
    btCollisionObject probe;
    probe.setCollisionShape(&shape);
    probe.setWorldTransform(btTransform(btQuaternion(0.0f, 0.0f, 0.0f, 1.0f), toBullet(capsule.center)));
    CapsuleContactQuery query;
    query.self = &probe;
    query.mask = mask.bits;
    query.hitTriggers = impl_->queriesHitTriggers;
    query.m_closestDistanceThreshold = std::max(0.0f, margin);
    if (const BodyRecord* body = impl_->find(ignore)) query.ignore = body->object.get();
    impl_->settle();
    impl_->world.contactTest(&probe, query);
    for (const CapsuleContactQuery::Found& f : query.found) {
        if (f.distance > margin) continue;
        const std::optional<QueryHit> hit =
            impl_->hitOf(f.object, f.part, f.child, f.point, f.normal, f.distance);
        if (!hit) continue;
        auto same =
            std::find_if(out.begin(), out.end(), [&](const QueryHit& h) { return h.body == hit->body; });
        if (same == out.end())
            out.push_back(*hit);
        else if (hit->distance < same->distance)
            *same = *hit;
    }
    return out;
}

namespace {

// A frame at `pivot` whose Z axis is `axis`, which is how a Bullet hinge names its axis.
btTransform hingeFrame(glm::vec3 pivot, glm::vec3 axis) {
    const btVector3 z = toBullet(glm::normalize(axis));
    btVector3 x;
    btVector3 y;
    btPlaneSpace1(z, x, y);
    btMatrix3x3 basis(x.x(), y.x(), z.x(), x.y(), y.y(), z.y(), x.z(), y.z(), z.z());
    return btTransform(basis, toBullet(pivot));
}

}  // namespace

JointId PhysicsWorld::addFixedJoint(BodyId a, BodyId b) {
    Impl& w = *impl_;
    btRigidBody* rigidA = nullptr;
    btRigidBody* rigidB = nullptr;
    if (!w.jointEnds(a, b, rigidA, rigidB)) return {};
    // Held as they stand now: A's own frame, seen from B.
    auto joint = std::make_unique<btFixedConstraint>(
        *rigidA, *rigidB, btTransform::getIdentity(),
        rigidB->getWorldTransform().inverse() * rigidA->getWorldTransform());
    return w.storeJoint(a, b, std::move(joint));
}

JointId PhysicsWorld::addHingeJoint(BodyId a, BodyId b, glm::vec3 worldPivot, glm::vec3 worldAxis,
                                    std::optional<HingeLimits> limits) {
    Impl& w = *impl_;
    btRigidBody* rigidA = nullptr;
    btRigidBody* rigidB = nullptr;
    if (!(glm::length(worldAxis) > 1e-6f) || !w.jointEnds(a, b, rigidA, rigidB)) return {};
    // Both bodies get the same world frame, so the hinge angle starts at 0.
    const btTransform frame = hingeFrame(worldPivot, worldAxis);
    auto hinge =
        std::make_unique<btHingeConstraint>(*rigidA, *rigidB, rigidA->getWorldTransform().inverse() * frame,
                                            rigidB->getWorldTransform().inverse() * frame);
    if (limits) hinge->setLimit(limits->lower, limits->upper);
    return w.storeJoint(a, b, std::move(hinge));
}

void PhysicsWorld::removeJoint(JointId id) {
    Impl& w = *impl_;
    JointRecord* joint = w.findJoint(id);
    if (!joint) return;
    if (joint->inWorld) w.world.removeConstraint(joint->constraint.get());
    if (BodyRecord* a = w.find(joint->a); a && a->rigid) a->rigid->activate(true);
    if (BodyRecord* b = w.find(joint->b); b && b->rigid) b->rigid->activate(true);
    joint->constraint.reset();
    joint->alive = false;
    joint->inWorld = false;
    w.freeJointSlots.push_back(id.slot);
}

bool PhysicsWorld::contains(JointId id) const {
    return impl_->findJoint(id) != nullptr;
}

btDiscreteDynamicsWorld& PhysicsWorldAccess::bullet(PhysicsWorld& world) {
    world.impl_->settle();
    return world.impl_->world;
}

btRigidBody* PhysicsWorldAccess::rigidBody(PhysicsWorld& world, BodyId id) {
    BodyRecord* body = world.impl_->find(id);
    return body ? body->rigid : nullptr;
}

std::uint64_t PhysicsWorldAccess::sceneryVersion(const PhysicsWorld& world) {
    return world.impl_->sceneryVersion;
}

bool PhysicsWorldAccess::isSimulated(const PhysicsWorld& world, BodyId id) {
    const BodyRecord* body = world.impl_->find(id);
    return body && body->enabled && body->type == BodyType::Dynamic;
}

}  // namespace binrun
