/*
 * Keeps a scene node's local transform, its links to parent and children, and its components.
 * World values are worked out by going up through the parents, and world setters convert back to
 * local ones before storing. A transform change ends in moved(), which stamps the object and lists
 * it and its subtree for the engine's watchers. Changes of activation, parent or components in the
 * scene are handed to the engine, which runs the lifecycle; the detached variants only link things
 * up.
 */
#include "platform/core/game_object.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

#include "platform/core/codec.h"
#include "platform/core/component.h"
#include "platform/core/engine.h"
#include "platform/core/reflection.h"

namespace binrun {

GameObject::GameObject(Engine& engine, std::string n) : name(std::move(n)), engine_(&engine) {}

// Defined here because destroying the owned components needs the full Component type, which the
// header only declares.
GameObject::~GameObject() = default;

bool GameObject::isGone(const Component& c) {
    return c.destroyed();
}

// A linear search by type_info address. A new entry starts with version ~0, which makes
// getComponent search the components the first time. The reference holds only until another type
// is added, since the vector may then reallocate.
GameObject::Lookup& GameObject::lookup(const std::type_info& type) const {
    for (Lookup& l : lookups_)
        if (l.type == &type) return l;
    return lookups_.emplace_back(Lookup{&type});
}

void GameObject::setActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    engine_->objectActiveChanged(*this);
}

// markedBelow_ counts this object as well, so zero with no watcher of everything means nobody in
// the subtree needs listing and the stamp is enough.
void GameObject::moved() {
    movedAt_ = engine_->nextMoveStamp();
    if (markedBelow_ > 0 || engine_->watchesEverything()) listMoved();
}

// Parents before children, children in order: the order watchers have always heard of them in.
void GameObject::listMoved() {
    // Being listed already does not end the walk: a child may still be news to some watcher.
    if (inScene_ && engine_->moveIsNews(*this)) engine_->objectMoved(*this);
    const bool everything = engine_->watchesEverything();
    for (GameObject* c : children_)
        if (everything || c->markedBelow_ > 0) c->listMoved();
}

void GameObject::setLocalPosition(const glm::vec3& p) {
    if (p == localPosition_) return;
    localPosition_ = p;
    moved();
}

void GameObject::setLocalRotation(const glm::quat& r) {
    // Normalised before the comparison, so a scaled copy of the current rotation is no move. The
    // negated quaternion compares unequal and does count as one, though it turns the same way.
    const glm::quat n = glm::normalize(r);
    if (n == localRotation_) return;
    localRotation_ = n;
    moved();
}

void GameObject::setLocalScale(const glm::vec3& s) {
    if (s == localScale_) return;
    localScale_ = s;
    moved();
}

// The version is the highest stamp from here to the root. With own stamp 5 and parent stamp 9 the
// matrix is kept under 9; when the parent moves and gets 12, the versions differ and it is
// rebuilt. The initial ~0 makes a never-moved object, at version 0, build its matrix too.
glm::mat4 GameObject::localToWorld() const {
    const std::uint64_t version = transformVersion();
    if (worldVersion_ == version) return worldMatrix_;
    glm::mat4 m = glm::translate(glm::mat4(1), localPosition_) * glm::mat4_cast(localRotation_) *
                  glm::scale(glm::mat4(1), localScale_);
    worldMatrix_ = parent_ ? parent_->localToWorld() * m : m;
    worldVersion_ = version;
    return worldMatrix_;
}

glm::vec3 GameObject::position() const {
    return parent_ ? parent_->transformPoint(localPosition_) : localPosition_;
}

void GameObject::setPosition(const glm::vec3& world) {
    setLocalPosition(parent_ ? parent_->inverseTransformPoint(world) : world);
}

glm::quat GameObject::rotation() const {
    return parent_ ? parent_->rotation() * localRotation_ : localRotation_;
}

// World rotation is parent times local, so the parent's inverse goes on the left.
void GameObject::setRotation(const glm::quat& world) {
    setLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * world : world);
}

void GameObject::setPositionAndRotation(const glm::vec3& world, const glm::quat& worldRotation) {
    const glm::vec3 p = parent_ ? parent_->inverseTransformPoint(world) : world;
    const glm::quat r =
        glm::normalize(parent_ ? glm::inverse(parent_->rotation()) * worldRotation : worldRotation);
    if (p == localPosition_ && r == localRotation_) return;
    localPosition_ = p;
    localRotation_ = r;
    moved();
}

glm::vec3 GameObject::eulerAngles() const {
    return eulerDegreesFromQuat(rotation());
}
void GameObject::setEulerAngles(const glm::vec3& d) {
    setRotation(quatFromEulerDegrees(d));
}
glm::vec3 GameObject::localEulerAngles() const {
    return eulerDegreesFromQuat(localRotation_);
}
void GameObject::setLocalEulerAngles(const glm::vec3& d) {
    setLocalRotation(quatFromEulerDegrees(d));
}

glm::vec3 GameObject::forward() const {
    return rotation() * glm::vec3(0, 0, 1);
}
glm::vec3 GameObject::right() const {
    return rotation() * glm::vec3(1, 0, 0);
}
glm::vec3 GameObject::up() const {
    return rotation() * glm::vec3(0, 1, 0);
}

// Multiplies the scales axis by axis and ignores rotation. Under a parent scaled (2,1,1), a unit
// child turned 90 degrees about Z still reports 2 on X, though its X axis lies along the parent's
// unscaled Y.
glm::vec3 GameObject::lossyScale() const {
    return parent_ ? parent_->lossyScale() * localScale_ : localScale_;
}

// Points go through each level's scale, rotation and translation in turn: exact for points, and much
// cheaper than composing matrices (physics and the camera ask for world positions every step).
glm::vec3 GameObject::transformPoint(const glm::vec3& local) const {
    const glm::vec3 inParent = localPosition_ + localRotation_ * (localScale_ * local);
    return parent_ ? parent_->transformPoint(inParent) : inParent;
}

// Undoes transformPoint in reverse: ancestors first, then translation, rotation and scale. It
// needs a non-zero scale on every axis at each level.
glm::vec3 GameObject::inverseTransformPoint(const glm::vec3& world) const {
    const glm::vec3 inParent = parent_ ? parent_->inverseTransformPoint(world) : world;
    return (glm::inverse(localRotation_) * (inParent - localPosition_)) / localScale_;
}

// Only rotation applies, so the length is kept whatever the scale.
glm::vec3 GameObject::transformDirection(const glm::vec3& local) const {
    return rotation() * local;
}

void GameObject::lookAt(const glm::vec3& target, const glm::vec3& worldUp) {
    glm::vec3 dir = target - position();
    // A target at the object's own position gives no direction, so the rotation stays.
    if (glm::length(dir) < 1e-6f) return;
    dir = glm::normalize(dir);
    glm::vec3 up = worldUp;
    // Within about 0.8 degrees of the up vector the cross product below nearly vanishes, so +Z
    // stands in. Looking straight up with the default up gives right (-1,0,0) and up (0,0,1).
    if (std::abs(glm::dot(dir, glm::normalize(up))) > 0.9999f) up = glm::vec3(0, 0, 1);
    // Forward is +Z, right is +X = up x forward in this convention.
    glm::vec3 right = glm::normalize(glm::cross(up, dir));
    glm::vec3 realUp = glm::cross(dir, right);
    glm::mat3 basis(right, realUp, dir);
    setRotation(glm::quat_cast(basis));
}

void GameObject::rotate(const glm::vec3& eulerDegrees) {
    setLocalRotation(localRotation_ * quatFromEulerDegrees(eulerDegrees));
}

void GameObject::setParent(GameObject* newParent, bool keepWorldPose) {
    if (newParent == parent_ || newParent == this) return;
    // Read before the links change, because the world pose is derived through the old parent.
    const glm::vec3 pos = position();
    const glm::quat rot = rotation();
    if (parent_) {
        // The marked count must leave the old ancestors and join the new ones, or listMoved would
        // skip marked objects or walk for nothing.
        parent_->addMarkedBelow(-markedBelow_);
        std::erase(parent_->children_, this);
    } else {
        std::erase(engine_->rootsForReparent(), this);
    }
    parent_ = newParent;
    if (parent_) {
        parent_->children_.push_back(this);
        parent_->addMarkedBelow(markedBelow_);
    } else if (inScene_)
        engine_->rootsForReparent().push_back(this);
    // The world pose is kept or not; either way the subtree's world values may have changed.
    if (keepWorldPose) {
        // Written directly so that the whole reparenting makes one move. Under an unrotated,
        // unscaled parent at (10,0,0), an object at world (12,0,0) gets local (2,0,0). The local
        // scale is untouched, so the world scale can change.
        localPosition_ = parent_ ? parent_->inverseTransformPoint(pos) : pos;
        localRotation_ = glm::normalize(parent_ ? glm::inverse(parent_->rotation()) * rot : rot);
    }
    moved();
    // Whether the object is active in the hierarchy depends on its ancestors, which are now
    // different.
    engine_->objectActiveChanged(*this);
}

GameObject* GameObject::findChild(const std::string& relativePath) const {
    return findPath(children_, relativePath);
}

GameObject* GameObject::findPath(const std::vector<GameObject*>& among, const std::string& relativePath) {
    const size_t slash = relativePath.find('/');
    const std::string first = relativePath.substr(0, slash);
    for (GameObject* o : among) {
        if (o->destroyed_ || o->name != first) continue;
        if (slash == std::string::npos) return o;
        // A match that leads nowhere does not end the search: with two objects "A" of which only
        // the second has a child "B", "A/B" still finds it.
        if (GameObject* found = findPath(o->children_, relativePath.substr(slash + 1))) return found;
    }
    return nullptr;
}

GameObject* GameObject::findAbsolutePath(const std::vector<GameObject*>& roots, const std::string& path) {
    if (path.empty() || path[0] != '/') return nullptr;
    return findPath(roots, path.substr(1));
}

std::string GameObject::path() const {
    return (parent_ ? parent_->path() : std::string()) + "/" + name;
}

GameObject* GameObject::root() {
    GameObject* o = this;
    while (o->parent_) o = o->parent_;
    return o;
}

Component* GameObject::addComponent(std::unique_ptr<Component> component) {
    Component* c = component.get();
    c->owner_ = this;
    if (!c->type_) c->type_ = engine_->registry().find(typeid(*c));
    engine_->objectTable().add(*c);
    components_.push_back(std::move(component));
    // Bumped before the engine is told, so a lifecycle callback calling getComponent already finds
    // the new component.
    componentsChanged();
    engine_->componentAdded(*c);
    return c;
}

// Expects a parent, and an object that has none yet: no old parent's list is updated.
void GameObject::setParentDetached(GameObject* parent) {
    parent_ = parent;
    parent->children_.push_back(this);
    parent->addMarkedBelow(markedBelow_);
    moved();  // not in the scene yet: only the versions change
}

Component* GameObject::attachDetached(std::unique_ptr<Component> component, const TypeInfo* type) {
    Component* c = component.get();
    c->owner_ = this;
    c->type_ = type;
    engine_->objectTable().add(*c);
    components_.push_back(std::move(component));
    componentsChanged();
    return c;
}

// Compares the registered name exactly, so unlike getComponent a base type's name does not find a
// derived component. Components without a registered type are passed over.
Component* GameObject::componentOfType(std::string_view typeName) const {
    for (auto& c : components_)
        if (!c->destroyed() && c->type() && c->type()->name == typeName) return c.get();
    return nullptr;
}

}  // namespace binrun
