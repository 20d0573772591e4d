/*
 * Keeps bodies in the physics world in step with the objects that carry live colliders, and hands
 * contacts back to their components. refresh() builds an object's bodies and lists the object
 * under movers or statics; each fixed step then follows the objects, renews joints, steps the
 * world, writes poses back and delivers events, in that order. entries_ maps an object's serial to
 * what was last built from it, and records_ maps a body's key to its object and collider. Keys of
 * removed bodies wait in retired_, so that deliver() can still match their last events.
 */
#include "platform/physics/physics_system.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/core/reflection.h"
#include "platform/physics/collider.h"
#include "platform/physics/joint.h"
#include "platform/physics/rigidbody.h"

namespace binrun {

namespace {

// A component without a reflected type takes the fallback name, so a log line still says what kind
// of component it is about.
std::string typeNameOf(const Component& c, const char* fallback) {
    return c.type() ? c.type()->name : fallback;
}

// Exact, so the smallest change counts as a move. A NaN never equals itself, so a vector holding
// one counts as changed every time.
bool sameVec(glm::vec3 a, glm::vec3 b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

bool sameQuat(const glm::quat& a, const glm::quat& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

// Looser than sameVec(): each axis may differ by less than 0.00001. look() uses it for the world
// scale, where a difference costs a rebuild and not just a new pose.
bool nearlySame(glm::vec3 a, glm::vec3 b) {
    const glm::vec3 d = glm::abs(a - b);
    return d.x < 1e-5f && d.y < 1e-5f && d.z < 1e-5f;
}

constexpr float kCell = 64.0f;

// The merge group of scenery standing at `p`: a 64 m cell of the ground plan, never 0.
std::uint32_t cellOf(glm::vec3 p) {
    // floor() keeps the cells even across zero: x = -1 gives cell -1 and x = 1 gives cell 0, where
    // a plain cast would put both in 0. Adding 32768 lifts the negative cells, so -1 becomes
    // 32767, and the mask keeps 16 bits of it.
    const auto i =
        static_cast<std::uint32_t>(static_cast<std::int32_t>(std::floor(p.x / kCell)) + 32768) & 0xffffu;
    const auto j =
        static_cast<std::uint32_t>(static_cast<std::int32_t>(std::floor(p.z / kCell)) + 32768) & 0xffffu;
    return ((i << 16) | j) + 1u;
}

// How far the shape reaches from its body's origin.
float reachOf(const BodyDesc& desc) {
    // A shape of a kind not tested below, such as a box compound, adds nothing of its own.
    float r = 0.0f;
    if (const auto* box = std::get_if<BoxShape>(&desc.shape))
        r = glm::length(box->halfExtents);
    else if (const auto* sphere = std::get_if<SphereShape>(&desc.shape))
        r = sphere->radius;
    else if (const auto* capsule = std::get_if<CapsuleShape>(&desc.shape))
        r = std::max(capsule->radius, capsule->height * 0.5f);
    else if (const auto* mesh = std::get_if<MeshShape>(&desc.shape))
        for (glm::vec3 v : mesh->vertices) r = std::max(r, glm::length(v));
    // An upper bound whichever way the centre is offset: a box with half extents (3, 0, 4) reaches
    // 5, and with its centre 2 m off the answer is 7.
    return r + glm::length(desc.center);
}

}  // namespace

PhysicsSystem::PhysicsSystem(const PhysicsSettings& settings) : world_(settings) {}

PhysicsSystem::~PhysicsSystem() = default;

// ---- bodies from components ------------------------------------------------------------------

void PhysicsSystem::refresh(GameObject& object) {
    // Tears down whatever was built for the object, then builds it anew from its present
    // components. For an object that is inactive, destroyed or without a live collider it stops
    // after the teardown, leaving no entry.
    const std::uint64_t serial = object.id().serial;
    glm::vec3 linear{0.0f}, angular{0.0f};
    bool keepVelocity = false;
    if (auto it = entries_.find(serial); it != entries_.end()) {
        // Only an object with a rigidbody gets a solidKey, so only movers carry their velocity
        // over. It is read here because removeBodies() clears it.
        keepVelocity = it->second.solidKey != 0;
        removeBodies(it->second, &linear, &angular);
        unlist(movers_, serial);
        unlist(statics_, serial);
        // Any reference to the entry held by a caller is dead from here on, so a caller must not
        // touch it after refresh().
        entries_.erase(it);
        object.engine().watchMoves(moveWatcher_, object, false);
    }
    // An object that is merely switched off keeps its mark, and is built unmerged again when it
    // comes back.
    if (object.destroyed()) movedScenery_.erase(serial);
    if (!object.activeInHierarchy() || object.destroyed()) return;

    Rigidbody* rigidbody = nullptr;
    bool anyCollider = false;
    for (const auto& c : object.components()) {
        if (c->destroyed()) continue;
        if (auto* rb = dynamic_cast<Rigidbody*>(c.get()); rb && rb->live_ && !rigidbody) rigidbody = rb;
        if (auto* col = dynamic_cast<Collider*>(c.get()); col && col->live_) anyCollider = true;
    }
    // A rigidbody alone makes no entry: without a live collider there is nothing to build.
    if (!anyCollider) return;

    // Comes first because the object below is marked for moveWatcher_, which is fetched on first
    // use.
    watchMoves(object.engine());
    object.engine().watchMoves(moveWatcher_, object, true);
    ObjectEntry& entry = entries_[serial];
    entry.object = ObjectRef(&object);
    entry.rigidbody = Ref<Rigidbody>(rigidbody);
    build(object, entry);
    // The rebuilt body is a new one, so the old velocity is put on it; otherwise changing the mass
    // of a body in flight would lose its motion.
    if (keepVelocity && entry.solidKey) {
        const BodyId body = records_[entry.solidKey].body;
        world_.setLinearVelocity(body, linear);
        world_.setAngularVelocity(body, angular);
    }
    (rigidbody ? movers_ : statics_).push_back(serial);
}

void PhysicsSystem::watchMoves(Engine& engine) {
    // Registers once; later calls find the number already set.
    if (moveWatcher_ < 0) moveWatcher_ = engine.addMoveWatcher(Engine::Watch::MarkedObjects);
}

void PhysicsSystem::remember(GameObject& object, ObjectEntry& entry) {
    // The snapshot look() compares with. The local values and the parent show a move of the object
    // itself, the world values one that came down from a parent.
    entry.localPosition = object.localPosition();
    entry.localRotation = object.localRotation();
    entry.localScale = object.localScale();
    entry.parent = object.parent();
    entry.worldPosition = object.position();
    entry.worldRotation = object.rotation();
    entry.worldScale = object.lossyScale();
    entry.layer = object.layer;
}

std::uint64_t PhysicsSystem::addRecord(GameObject& object, ObjectId collider, const AddBodyResult& result,
                                       bool follower) {
    // Filed under the key the world gives for the body, since contact events and query hits name
    // bodies by such keys.
    const std::uint64_t key = world_.userKey(result.id);
    records_[key] = BodyRecord{ObjectRef(&object), collider, result.id, object.id().serial, follower};
    return key;
}

void PhysicsSystem::build(GameObject& object, ObjectEntry& entry) {
    // Taken first, so the bodies are placed and scaled by the very values that later looks compare
    // with.
    remember(object, entry);
    const glm::vec3 scale = entry.worldScale;
    Rigidbody* rigidbody = entry.rigidbody.get();
    Log& log = object.engine().log();

    std::vector<Collider*> solids, triggers;
    for (const auto& c : object.components())
        if (auto* col = dynamic_cast<Collider*>(c.get()); col && col->live_ && !col->destroyed()) {
            (col->isTrigger ? triggers : solids).push_back(col);
            // Noted before any shape is made, so a collider whose shape is refused below is still
            // watched: once its centre, trigger flag or shape key changes, look() rebuilds the
            // object and it gets another try.
            entry.built.push_back(
                BuiltCollider{Ref<Collider>(col), col->center, col->isTrigger, col->shapeKey()});
        }
    entry.hasTrigger = !triggers.empty();

    BodyDesc base;
    base.position = entry.worldPosition;
    base.rotation = entry.worldRotation;
    base.layer = object.layer;

    // Adds one body and lists its key in the entry. A refused body is logged and answered with 0,
    // and nextKey_ stays where it was.
    auto add = [&](BodyDesc desc, const Collider& collider, bool follower) -> std::uint64_t {
        desc.userKey = nextKey_;
        AddBodyResult result = world_.addBody(desc);
        if (!result) {
            log.line(object.path() + ": " + typeNameOf(collider, "collider") + ": " + result.error);
            return 0;
        }
        ++nextKey_;
        const std::uint64_t key = addRecord(object, collider.id(), result, follower);
        entry.keys.push_back(key);
        return key;
    };

    // Makes the collider's shape at the object's world scale, logging a refusal. The centre is
    // scaled here as well: (0, 1, 0) on an object scaled (2, 3, 2) lands at (0, 3, 0).
    auto shapeOf = [&](const Collider& collider, BodyDesc& desc) -> bool {
        if (std::string e = collider.shapeFor(scale, desc.shape); !e.empty()) {
            log.line(object.path() + ": " + typeNameOf(collider, "collider") + ": " + e);
            return false;
        }
        desc.center = collider.center * scale;
        return true;
    };

    if (rigidbody) {
        // Kept so that followObjects() can spot later edits: a new mass or drag means a rebuild, a
        // new kinematic flag only a switch on the existing body.
        entry.kinematic = rigidbody->isKinematic;
        entry.mass = rigidbody->mass;
        entry.drag = rigidbody->drag;
        entry.angularDrag = rigidbody->angularDrag;
        // With trigger colliders only, solidKey stays unset: the object is listed as a mover, but
        // writeBack() passes it over.
        if (!solids.empty()) {
            BodyDesc desc = base;
            desc.type = BodyType::Dynamic;
            desc.mass = rigidbody->mass;
            desc.linearDamping = rigidbody->drag;
            desc.angularDamping = rigidbody->angularDrag;
            bool ok = true;
            if (solids.size() == 1) {
                ok = shapeOf(*solids[0], desc);
            } else {
                // Several solid colliders make one body; the world combines boxes.
                BoxCompoundShape compound;
                for (Collider* col : solids) {
                    ColliderShape shape;
                    const std::string e = col->shapeFor(scale, shape);
                    const auto* box = std::get_if<BoxShape>(&shape);
                    if (!e.empty() || !box) {
                        log.line(object.path() + ": " + typeNameOf(*col, "collider") +
                                 ": only box colliders combine on a moving body; this one is left out");
                        continue;
                    }
                    // Each box carries its own scaled offset, so desc.center is left alone for a
                    // compound.
                    compound.boxes.push_back(
                        CompoundBox{col->center * scale, box->halfExtents, {1, 0, 0, 0}});
                }
                ok = !compound.boxes.empty();
                desc.shape = std::move(compound);
            }
            if (ok) {
                // A compound is recorded under the first solid collider, so contacts and hits on
                // any of its boxes name that one. bodyOf() finds the shared body for the others
                // through solidKey.
                entry.solidKey = add(desc, *solids[0], false);
                if (entry.solidKey) {
                    const BodyId body = records_[entry.solidKey].body;
                    // The body is made as Dynamic and switched afterwards, so followObjects() can
                    // turn the flag either way later without a rebuild.
                    if (rigidbody->isKinematic) world_.setKinematic(body, true);
                    if (rigidbody->alwaysAwake()) world_.setAlwaysAwake(body, true);
                }
            }
        }
        for (Collider* col : triggers) {
            BodyDesc desc = base;
            // A mover's triggers are bodies of their own beside the solid one. They are added as
            // followers, which writeBack() sets to the solid body's pose after each step.
            desc.type = BodyType::Kinematic;
            desc.trigger = true;
            if (shapeOf(*col, desc)) add(desc, *col, true);
        }
    } else {
        // A tagged object, or one that look() has already seen leave its merged group, gets bodies
        // of its own.
        const bool merge = object.tag == "Untagged" && !movedScenery_.contains(object.id().serial);
        entry.merged = false;
        for (Collider* col : solids) {
            BodyDesc desc = base;
            if (!shapeOf(*col, desc)) continue;
            // The ground and anything else wider than a block stays on its own: in a block's compound it
            // would stretch the block's bounds over the whole city, and every query would look inside.
            if (merge && reachOf(desc) <= kCell * 0.5f) {
                // The limit is 64 * 0.5 = 32 m: a centred box with half extents (10, 5, 10)
                // reaches 15 and is merged. The cell comes from the object's position and not from
                // the collider's centre, so all colliders of one object that pass the test share a
                // group.
                desc.mergeGroup = cellOf(base.position);
                entry.merged = true;
            }
            add(desc, *col, false);
        }
        for (Collider* col : triggers) {
            BodyDesc desc = base;
            desc.trigger = true;
            // Not a follower, as there is no solid body to follow; placeBodies() moves it when the
            // object moves.
            if (shapeOf(*col, desc)) add(desc, *col, false);
        }
    }
}

// Velocities are read before the bodies go. The two pointers go together: both given or both null,
// since only `linear` is tested.
void PhysicsSystem::removeBodies(ObjectEntry& entry, glm::vec3* linear, glm::vec3* angular) {
    if (entry.solidKey && linear) {
        const BodyId body = records_[entry.solidKey].body;
        *linear = world_.linearVelocity(body);
        *angular = world_.angularVelocity(body);
    }
    for (std::uint64_t key : entry.keys) {
        world_.removeBody(records_[key].body);
        // The record stays in records_ until deliver() has handed out the events that name this
        // key; erased here, those events would find no object and be dropped.
        retired_.push_back(key);
    }
    entry.keys.clear();
    entry.solidKey = 0;
}

void PhysicsSystem::forget(std::uint64_t serial) {
    // Works from the serial alone, so the object itself is not needed. No velocities are asked
    // for, as nothing is built afterwards.
    movedScenery_.erase(serial);
    auto it = entries_.find(serial);
    if (it == entries_.end()) return;
    removeBodies(it->second, nullptr, nullptr);
    unlist(movers_, serial);
    unlist(statics_, serial);
    entries_.erase(it);
}

void PhysicsSystem::unlist(std::vector<std::uint64_t>& list, std::uint64_t serial) {
    // The last serial takes the place of the removed one, so the order changes: 4, 7, 9, 12
    // without 7 becomes 4, 12, 9. A serial that is not listed is ignored, which lets callers try
    // both lists.
    auto it = std::find(list.begin(), list.end(), serial);
    if (it == list.end()) return;
    *it = list.back();
    list.pop_back();
}

BodyId PhysicsSystem::bodyOf(const Rigidbody& body) const {
    auto it = entries_.find(body.gameObject().id().serial);
    if (it == entries_.end() || !it->second.solidKey) return {};
    // at() relies on each key in an entry having its record. That holds because keys are retired
    // only by removeBodies(), which empties the entry's list in the same call.
    return records_.at(it->second.solidKey).body;
}

BodyId PhysicsSystem::bodyOf(const Collider& collider) const {
    auto it = entries_.find(collider.gameObject().id().serial);
    if (it == entries_.end()) return {};
    for (std::uint64_t key : it->second.keys)
        if (records_.at(key).collider == collider.id()) return records_.at(key).body;
    // A solid collider without a record of its own may be part of a compound recorded under
    // another collider, so it answers with the shared body. A trigger without a record has no body
    // to name.
    if (!collider.isTrigger && it->second.solidKey) return records_.at(it->second.solidKey).body;
    return {};
}

std::optional<MeshShape> PhysicsSystem::meshFor(GameObject& object, std::string& error) const {
    if (!meshSource_) {
        error = "no mesh source";
        return std::nullopt;
    }
    return meshSource_(object, error);
}

// ---- following the objects -------------------------------------------------------------------

void PhysicsSystem::placeBodies(ObjectEntry& entry, const Pose& pose) {
    // Solid and trigger bodies all take the object's own pose; their offsets were built in through
    // the centre or the compound's boxes.
    for (std::uint64_t key : entry.keys) world_.setPose(records_[key].body, pose);
}

// Compares one object with its entry, first the colliders, then the layer, then the pose, and
// returns true if its bodies were moved or rebuilt. With `full` the world pose is compared too,
// which finds a move inherited from a parent; without it only the local transform and the parent
// count.
bool PhysicsSystem::look(ObjectEntry& entry, bool full) {
    GameObject* object = entry.object.get();
    if (!object) return false;
    // A mover found in the list of moved objects was looked at a moment ago in the same follow, with
    // no game code run since: its colliders and layer are as that look left them.
    if (entry.checkedInFollow != follows_) {
        for (const BuiltCollider& b : entry.built) {
            const Collider* c = b.collider.get();
            // Only the colliders noted at build time are compared; one added since then needs a
            // refresh() of its own.
            if (!c || c->isTrigger != b.trigger || !sameVec(c->center, b.center) || c->shapeKey() != b.key) {
                refresh(*object);
                return true;
            }
        }
        if (object->layer != entry.layer) {
            // A new layer is set on the bodies in place, so they keep their velocity.
            for (std::uint64_t key : entry.keys) world_.setLayer(records_[key].body, object->layer);
            entry.layer = object->layer;
        }
        entry.checkedInFollow = follows_;
    }
    bool moved = !sameVec(object->localPosition(), entry.localPosition) ||
                 !sameQuat(object->localRotation(), entry.localRotation) ||
                 !sameVec(object->localScale(), entry.localScale) || object->parent() != entry.parent;
    Pose pose;
    if (moved || full) {
        // Worked out only when it is needed: if nothing local changed and `full` is off, the
        // function returns below without using the pose.
        pose = Pose{object->position(), object->rotation()};
        moved = moved || !sameVec(pose.position, entry.worldPosition) ||
                !sameQuat(pose.rotation, entry.worldRotation);
    }
    if (!moved) return false;
    if (!entry.rigidbody && entry.merged) {
        // Scenery that moves once may move again: it leaves its merged group for bodies of its own.
        // A static never merged (a trigger zone the game moves, a tagged thing) just moves.
        movedScenery_.insert(object->id().serial);
        // The serial is in movedScenery_ by now, so build() merges nothing this time. This case
        // stands before the scale test, which would rebuild rescaled scenery straight back into a
        // merged group.
        refresh(*object);
        return true;
    }
    // The scale is built into the shapes and centres, so a new one needs new bodies; a mere move
    // needs only a new pose.
    if (!nearlySame(object->lossyScale(), entry.worldScale)) {
        refresh(*object);
        return true;
    }
    placeBodies(entry, pose);
    // Without a new snapshot the same move would be found again at the next look.
    remember(*object, entry);
    return true;
}

void PhysicsSystem::followObjects(Engine& engine) {
    // Two passes follow: every mover is looked at each step, then whatever the engine reports as
    // moved. A static is reached only by the second, so an edit to a standing object's collider
    // waits until the object moves, is refreshed or syncTransforms() runs.
    ++follows_;
    const glm::vec3 gravity = world_.gravity();
    // A copy: a refresh below may reorder the list.
    moversCopy_.assign(movers_.begin(), movers_.end());
    for (std::uint64_t serial : moversCopy_) {
        // Only serials were copied, so each entry is looked up afresh and one that has gone is
        // passed over.
        auto it = entries_.find(serial);
        if (it == entries_.end()) continue;
        ObjectEntry& entry = it->second;
        Rigidbody* rb = entry.rigidbody.get();
        if (!rb) continue;
        if (rb->mass != entry.mass || rb->drag != entry.drag || rb->angularDrag != entry.angularDrag) {
            // The new entry is built from the object's present transform, so there is no move left
            // to look for, and the old reference must not be used.
            refresh(rb->gameObject());
            continue;
        }
        if (entry.solidKey) {
            const BodyId body = records_[entry.solidKey].body;
            if (rb->isKinematic != entry.kinematic) {
                world_.setKinematic(body, rb->isKinematic);
                entry.kinematic = rb->isKinematic;
            }
            // Gravity is cancelled by an equal push the other way: with mass 2 and gravity (0,
            // -10, 0) the force is (0, 20, 0). It is applied anew ahead of each step.
            if (!rb->useGravity && !rb->isKinematic) world_.applyForce(body, -gravity * rb->mass);
        }
        look(entry, false);
    }

    // Whatever game code (or a parent) moved since the last step, scenery and bodies alike.
    watchMoves(engine);
    moved_.clear();
    engine.takeMoved(moveWatcher_, moved_);
    counts_.movedLastStep = 0;
    for (GameObject* object : moved_) {
        auto it = entries_.find(object->id().serial);
        if (it == entries_.end()) continue;
        // Counts only moved objects that have an entry; a marked object whose look then finds no
        // change is counted too.
        ++counts_.movedLastStep;
        // Looked at in full, since a parent's move leaves the object's local transform as it was.
        look(it->second, true);
    }
}

void PhysicsSystem::writeBack() {
    for (std::uint64_t serial : movers_) {
        auto it = entries_.find(serial);
        if (it == entries_.end() || !it->second.solidKey) continue;
        ObjectEntry& entry = it->second;
        GameObject* object = entry.object.get();
        const BodyId body = records_[entry.solidKey].body;
        // Only a dynamic body leads its object. For a kinematic one it is the other way round: the
        // object leads and look() moves the body.
        if (!object || world_.bodyType(body) != BodyType::Dynamic || world_.isKinematic(body)) continue;
        const Pose pose = world_.pose(body);
        object->setPositionAndRotation(pose.position, pose.rotation);
        // The snapshot takes over the pose just written; otherwise the next follow would take the
        // step's own motion for a move made by game code and push it back into the bodies.
        entry.localPosition = object->localPosition();
        entry.localRotation = object->localRotation();
        entry.worldPosition = pose.position;
        entry.worldRotation = pose.rotation;
        // Followers are set here because look() would not do it: with the snapshot already updated
        // it sees no move.
        for (std::uint64_t key : entry.keys)
            if (records_[key].follower) world_.setPose(records_[key].body, pose);
    }
}

void PhysicsSystem::syncTransforms() {
    ++follows_;  // every object looked at in full
    // The serials are gathered first, because a refresh() during the loop erases from and inserts
    // into entries_, which would upset a walk over the map itself.
    std::vector<std::uint64_t> all;
    all.reserve(entries_.size());
    for (const auto& [serial, entry] : entries_) all.push_back(serial);
    // In the order the objects were made, not the map's: the bodies reach Bullet in the same order
    // whatever the scene held before.
    std::sort(all.begin(), all.end());
    for (std::uint64_t serial : all)
        if (auto it = entries_.find(serial); it != entries_.end()) look(it->second, true);
}

// ---- joints ----------------------------------------------------------------------------------

void PhysicsSystem::addJoint(Joint& joint) {
    // Only listed here; the joint itself is made by the next buildJoints(), once the bodies it
    // needs exist.
    joints_.push_back(Ref<Joint>(&joint));
}

void PhysicsSystem::removeJoint(Joint& joint) {
    // A joint still waiting for its bodies has nothing in the world to remove.
    if (world_.contains(joint.joint_)) world_.removeJoint(joint.joint_);
    joint.joint_ = {};
    std::erase_if(joints_, [&](const Ref<Joint>& j) { return j.id() == joint.id(); });
}

void PhysicsSystem::buildJoints() {
    // Runs after followObjects(), whose rebuilds give objects new bodies. Each joint remembers the
    // two body ids it was made with, so one that refers to a replaced body is found by comparison
    // and made again.
    for (const Ref<Joint>& ref : joints_) {
        Joint* joint = ref.get();
        if (!joint) continue;
        const Rigidbody* own = joint->getComponent<Rigidbody>();
        const BodyId a = own ? own->body() : BodyId{};
        const Rigidbody* other = joint->connectedBody.get();
        const BodyId b = other ? other->body() : BodyId{};
        // The joint's own object must have a body. The other end may lack one only if
        // connectedBody tests false, and make() then gets an empty id for it.
        const bool ready = !a.isNone() && (!joint->connectedBody || !b.isNone());
        if (world_.contains(joint->joint_) && joint->madeWithA_ == a && joint->madeWithB_ == b) continue;
        if (world_.contains(joint->joint_)) world_.removeJoint(joint->joint_);
        joint->joint_ = ready ? joint->make(world_, a, b) : JointId{};
        // Stored even when no joint was made: the test above also asks whether the world contains
        // the joint, so a waiting one is tried again on the next step.
        joint->madeWithA_ = a;
        joint->madeWithB_ = b;
    }
}

// ---- the step --------------------------------------------------------------------------------

void PhysicsSystem::fixedStep(Engine& engine) {
    // The order matters: bodies must stand where their objects are before joints are made and the
    // world steps, and poses are written back before delivery so that handlers see the objects
    // where this step left them.
    followObjects(engine);
    buildJoints();
    world_.step(engine.time().fixedDeltaTime());
    ++counts_.steps;
    writeBack();
    deliver(engine);
}

void PhysicsSystem::deliver(Engine& engine) {
    // Bodies removed before this point had their Exits queued already: they are handed out now.
    std::vector<std::uint64_t> done;
    // Takes the keys retired so far. Bodies that a handler removes below go into the emptied
    // retired_, so their records last until the next delivery.
    done.swap(retired_);
    const std::vector<ContactEvent> events = world_.drainEvents();
    for (const ContactEvent& ev : events) {
        auto ra = records_.find(ev.keyA);
        auto rb = records_.find(ev.keyB);
        if (ra == records_.end() || rb == records_.end()) continue;
        if (ra->second.objectSerial == rb->second.objectSerial) continue;  // an object touching itself
        // Either may be null if the object is gone; the other side still gets its report.
        GameObject* a = ra->second.object.get();
        GameObject* b = rb->second.object.get();
        Contact toA{rb->second.object, ev.layerB, ev.point, ev.normal, rb->second.collider};
        // Each side is told about the other, so the normal is turned round for B: (0, 1, 0) in A's
        // report is (0, -1, 0) in B's.
        Contact toB{ra->second.object, ev.layerA, ev.point, -ev.normal, ra->second.collider};
        if (ev.isTrigger()) {
            // For a trigger the point is the other object's position. If that object is gone, the
            // event's own point stays.
            if (b) toA.point = b->position();
            if (a) toB.point = a->position();
        }
        for (auto [object, contact] : {std::pair{a, &toA}, std::pair{b, &toB}}) {
            if (!object) continue;
            // The components are copied out first, since a handler may add or remove some and
            // upset a walk over components() itself.
            listeners_.clear();
            for (const auto& c : object->components()) listeners_.push_back(c.get());
            for (Component* c : listeners_) {
                // Tested right before each call, because an earlier handler may have destroyed or
                // disabled this component.
                if (c->destroyed() || !c->isActiveAndEnabled()) continue;
                // Counts calls, not events: one event between objects with 3 and 2 active
                // components adds 5.
                ++counts_.reportsDelivered;
                const Contact& k = *contact;
                switch (ev.kind) {
                    case ContactKind::TriggerEnter:
                        engine.guarded(*c, "onTriggerEnter", [&] { c->onTriggerEnter(k); });
                        break;
                    case ContactKind::TriggerStay:
                        engine.guarded(*c, "onTriggerStay", [&] { c->onTriggerStay(k); });
                        break;
                    case ContactKind::TriggerExit:
                        engine.guarded(*c, "onTriggerExit", [&] { c->onTriggerExit(k); });
                        break;
                    case ContactKind::CollisionEnter:
                        engine.guarded(*c, "onCollisionEnter", [&] { c->onCollisionEnter(k); });
                        break;
                    case ContactKind::CollisionStay:
                        engine.guarded(*c, "onCollisionStay", [&] { c->onCollisionStay(k); });
                        break;
                    case ContactKind::CollisionExit:
                        engine.guarded(*c, "onCollisionExit", [&] { c->onCollisionExit(k); });
                        break;
                }
            }
        }
    }
    // Erased only after the loop, so that every event above could still look up both of its sides.
    for (std::uint64_t key : done) records_.erase(key);
}

// ---- queries ---------------------------------------------------------------------------------

std::optional<RaycastHit> PhysicsSystem::toHit(const std::optional<QueryHit>& hit) const {
    if (!hit) return std::nullopt;
    auto it = records_.find(hit->userKey);
    // A hit whose key has no record is still returned, with its point, normal and distance but an
    // empty collider and object.
    RaycastHit out{hit->point, hit->normal, hit->distance, {}, {}};
    if (it != records_.end()) {
        out.collider = Ref<Collider>::fromId(it->second.collider);
        out.object = it->second.object;
    }
    return out;
}

std::optional<RaycastHit> PhysicsSystem::raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                                 LayerMask mask) const {
    // A direction shorter than 1e-9 counts as zero and is turned away before normalize() would
    // divide by its length.
    if (maxDistance <= 0.0f || glm::length(direction) < 1e-9f || mask.empty()) return std::nullopt;
    return toHit(world_.rayCast(origin, glm::normalize(direction), maxDistance, mask));
}

std::optional<RaycastHit> PhysicsSystem::sphereCast(glm::vec3 origin, float radius, glm::vec3 direction,
                                                    float maxDistance, LayerMask mask) const {
    // A distance of 0 is let through, unlike in raycast(), because a sphere can already overlap
    // something where it starts.
    if (radius <= 0.0f || maxDistance < 0.0f || glm::length(direction) < 1e-9f || mask.empty())
        return std::nullopt;
    return toHit(world_.sphereCast(origin, radius, glm::normalize(direction), maxDistance, mask));
}

PhysicsSystem::Stats PhysicsSystem::stats() const {
    // counts_ brings the numbers gathered while stepping: steps and reportsDelivered add up,
    // movedLastStep starts from 0 in each follow. The rest are sizes read at the moment of the
    // call.
    Stats s = counts_;
    s.bodies = world_.bodyCount();
    s.staticObjects = statics_.size();
    s.movingObjects = movers_.size();
    s.bulletObjects = world_.bulletObjectCount();
    s.movedScenery = movedScenery_.size();
    return s;
}

}  // namespace binrun
