/*
 * Lists the active branch first and then runs one job over that list, so adding, destroying or
 * moving things cannot disturb the tree walk. onAwake handles def and onStart the other jobs. The
 * collider jobs in onStart go by mesh renderers, so an object without one is left alone.
 */
#include "authoring/traverseALL.h"

#include "platform/core/engine.h"
#include "platform/physics/collider.h"
#include "platform/physics/collider_mesh_source.h"
#include "platform/physics/joint.h"
#include "platform/physics/mesh_collider.h"
#include "platform/physics/physics_system.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/mesh_renderer.h"

using namespace binrun;

namespace {

// Indexed by the enum's value, so the order must match types_; save writes these names and load
// compares against them.
const char* const kJobNames[] = {"def", "setColliders", "testTraverser", "deleteColliders",
                                 "deleteColliders_meshCols"};

void collect(GameObject& root, std::vector<GameObject*>& out) {
    forEachInTree(root, [&](GameObject& o) {
        if (!o.activeInHierarchy() || o.destroyed()) return false;
        out.push_back(&o);
        return true;
    });
}

// An object with two mesh renderers gives two entries, so a job working on this list visits it
// twice.
std::vector<MeshRenderer*> renderersOf(const std::vector<GameObject*>& objects) {
    std::vector<MeshRenderer*> out;
    for (GameObject* o : objects)
        for (MeshRenderer* r : o->getComponents<MeshRenderer>()) out.push_back(r);
    return out;
}

}  // namespace

json Codec<traverseALL::types_>::save(traverseALL::types_ v) {
    return kJobNames[static_cast<int>(v)];
}

std::string Codec<traverseALL::types_>::load(const json& v, traverseALL::types_& out, LoadContext&) {
    // The bound is the length of kJobNames; a new job needs a name there and a higher bound here.
    for (int i = 0; i < 5; ++i)
        if ((v.is_string() && v.get<std::string>() == kJobNames[i]) ||
            (v.is_number_integer() && v.get<int>() == i)) {
            out = static_cast<traverseALL::types_>(i);
            return "";
        }
    return "expected a job (\"def\", \"setColliders\", \"testTraverser\", \"deleteColliders\" or "
           "\"deleteColliders_meshCols\"), got " +
           v.dump();
}

std::vector<GameObject*> traverseALL::branch() const {
    std::vector<GameObject*> out;
    collect(gameObject(), out);
    return out;
}

void traverseALL::onAwake() {
    if (whatDoYouWantToDo == types_::def) makeTriggers();
}

void traverseALL::onStart() {
    switch (whatDoYouWantToDo) {
        // Already done in onAwake.
        case types_::def:
            break;
        case types_::setColliders:
            setColliders();
            break;
        case types_::testTraverser:
            testTraverser();
            break;
        case types_::deleteColliders:
            deleteColliders(false);
            break;
        case types_::deleteColliders_meshCols:
            deleteColliders(true);
            break;
    }
}

void traverseALL::makeTriggers() {
    for (GameObject* o : branch())
        for (Collider* c : o->getComponents<Collider>()) {
            c->setIsTrigger(true);
            // Inside the collider loop, so an object without a collider keeps its joint and body.
            // The joint goes before the body it is attached to.
            if (Joint* joint = o->getComponent<Joint>()) engine().destroy(joint);
            if (Rigidbody* body = o->getComponent<Rigidbody>()) engine().destroy(body);
        }
}

void traverseALL::setColliders() {
    const PhysicsSystem* physics = engine().system<PhysicsSystem>();
    int count = 0;
    for (MeshRenderer* r : renderersOf(branch())) {
        GameObject& o = r->gameObject();
        if (o.getComponent<Collider>()) continue;
        // Counts renderers found without a collider, not colliders added: of five on separate
        // objects, one with a collider, one without a mesh and one naming a missing mesh, four are
        // counted and two get a collider.
        ++count;
        // A renderer with no mesh at all cannot be given a collider: it is set aside, and the loop goes on.
        if (r->mesh().empty()) {
            moveToZiddi(o);
            continue;
        }
        std::string error;
        // Only asks whether a mesh can be had; without a physics system it is sought through the
        // renderer directly.
        const bool hasMesh =
            physics ? physics->meshFor(o, error).has_value() : meshFromMeshRenderer(o, error).has_value();
        if (!hasMesh)
            gameLog(o.name + " (MeshRenderer)");
        else
            o.addComponent<MeshCollider>();
    }
    gameLog(std::to_string(count));
}

void traverseALL::testTraverser() {
    const std::vector<GameObject*> nodes = branch();
    gameLog(std::to_string(gameObject().childCount()));
    gameLog(std::to_string(renderersOf(nodes).size()));
    gameLog(std::to_string(nodes.size()));
}

void traverseALL::deleteColliders(bool meshCollidersOnly) {
    int count = 0;
    for (MeshRenderer* r : renderersOf(branch())) {
        GameObject& o = r->gameObject();
        Collider* c = meshCollidersOnly ? o.getComponent<MeshCollider>() : o.getComponent<Collider>();
        if (!c) continue;
        ++count;
        engine().destroy(c);
    }
    gameLog(std::to_string(count));
}

void traverseALL::moveToZiddi(GameObject& object) {
    if (&object == &gameObject()) return;  // the branch's own root cannot go under its own child
    // Stays null when no live direct child has the name; setParent then gets null, which moves the
    // object to the top of the scene.
    GameObject* ziddi = nullptr;
    for (GameObject* child : gameObject().children())
        if (child->name == "ziddi" && !child->destroyed()) {
            ziddi = child;
            break;
        }
    object.setParent(ziddi);
}

void traverseALL::reflect(Reflect<traverseALL>& r) {
    r.field("whatDoYouWantToDo", &traverseALL::whatDoYouWantToDo);
}
