#pragma once
// GameObject: a node of the scene graph with its transform and components.
//
// Transform convention (the game's editor convention): +X right, +Y up, +Z forward; rotations are
// quaternions; Euler angles are degrees applied Z, then X, then Y. Positions are metres.
// The object owns its components; the engine owns objects and frees them at the end of the frame in
// which they were destroyed.
//
// Transforms say what moved: position, rotation and scale are set only through the setters. A change
// that alters a value changes the transform version of the object and of everything under it, and
// lists each of them once for every move watcher of the engine (Engine::addMoveWatcher), so physics and
// drawing take what moved since their last pass instead of polling the scene. Setting a value equal
// to the current one is no move. Reparenting counts as a move of the whole subtree. A move stamps the
// object alone (a version is the latest stamp on the way up to the root), and walks down only towards
// objects some watcher marked, so a truck's fifty parts following its body each step cost two.

#include <cstdint>
#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/core/handle.h"

namespace binrun {

class Component;
class Engine;

class GameObject : public Object {
  public:
    explicit GameObject(Engine& engine, std::string name = "GameObject");
    ~GameObject() override;
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    Engine& engine() const { return *engine_; }
    ObjectRef ref() const { return ObjectRef(this); }

    std::string name;
    std::string tag = "Untagged";
    int layer = 0;
    bool keepAlive = false;  // survives scene loads (also set on its children's behalf)

    // Activation. activeInHierarchy is true when this and every ancestor are active.
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool active);
    bool destroyed() const { return destroyed_; }
    bool inScene() const { return inScene_; }

    // Transform, local to the parent.
    const glm::vec3& localPosition() const { return localPosition_; }
    const glm::quat& localRotation() const { return localRotation_; }
    const glm::vec3& localScale() const { return localScale_; }
    void setLocalPosition(const glm::vec3& local);
    void setLocalRotation(const glm::quat& local);  // normalised
    void setLocalScale(const glm::vec3& local);
    /// Changes whenever this object's world pose may have changed (its own transform, an ancestor's,
    /// or its parent). Caches of world values compare it.
    std::uint64_t transformVersion() const {
        std::uint64_t v = movedAt_;
        for (const GameObject* p = parent_; p; p = p->parent_) v = p->movedAt_ > v ? p->movedAt_ : v;
        return v;
    }

    glm::vec3 position() const;
    void setPosition(const glm::vec3& world);
    glm::quat rotation() const;
    void setRotation(const glm::quat& world);
    void setPositionAndRotation(const glm::vec3& world, const glm::quat& worldRotation);  // one move
    glm::vec3 eulerAngles() const;  // degrees, each in [0, 360)
    void setEulerAngles(const glm::vec3& degrees);
    glm::vec3 localEulerAngles() const;
    void setLocalEulerAngles(const glm::vec3& degrees);
    glm::vec3 forward() const;
    glm::vec3 right() const;
    glm::vec3 up() const;
    glm::vec3 lossyScale() const;
    glm::mat4 localToWorld() const;  // kept until the transform version changes
    glm::vec3 transformPoint(const glm::vec3& local) const;
    glm::vec3 inverseTransformPoint(const glm::vec3& world) const;
    glm::vec3 transformDirection(const glm::vec3& local) const;
    void lookAt(const glm::vec3& worldTarget, const glm::vec3& worldUp = {0, 1, 0});
    void translate(const glm::vec3& delta) { setPosition(position() + delta); }
    void rotate(const glm::vec3& eulerDegrees);  // about the local axes

    // Hierarchy. Children keep their order; setParent appends at the end.
    GameObject* parent() const { return parent_; }
    void setParent(GameObject* parent, bool keepWorldPose = true);
    size_t childCount() const { return children_.size(); }
    GameObject* child(size_t index) const { return index < children_.size() ? children_[index] : nullptr; }
    const std::vector<GameObject*>& children() const { return children_; }
    GameObject* findChild(const std::string& relativePath) const;  // "A/B/C"
    // The one path lookup: "A/B/C" starting among these objects (roots for "/A/B/C"), first match
    // by name at each step; destroyed objects are passed over.
    static GameObject* findPath(const std::vector<GameObject*>& among, const std::string& relativePath);
    // "/Root/A/B" among these roots; anything not starting with '/' finds nothing.
    static GameObject* findAbsolutePath(const std::vector<GameObject*>& roots, const std::string& path);
    std::string path() const;  // "/Root/A/B"
    GameObject* root();

    // Components.
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    // The first component of type T that is not destroyed. Game code asks the same object for the same
    // type step after step, so the answer is kept until the object's component list changes or the
    // component found is destroyed; only then are the components cast again.
    template <class T>
    T* getComponent() const {
        Lookup& l = lookup(typeid(T));
        if (l.version != componentsVersion_ || (l.found && isGone(*l.found))) {
            l.version = componentsVersion_;
            l.found = nullptr;
            l.typed = nullptr;
            for (auto& c : components_)
                if (auto* t = dynamic_cast<T*>(c.get()); t && !isGone(*c)) {
                    l.found = c.get();
                    l.typed = const_cast<std::remove_cv_t<T>*>(t);
                    break;
                }
        }
        return static_cast<T*>(l.typed);
    }
    template <class T>
    std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !isGone(*c)) out.push_back(t);
        return out;
    }
    template <class T>
    T* getComponentInChildren() const;
    template <class T>
    T* addComponent();
    Component* addComponent(std::unique_ptr<Component> component);  // runs the lifecycle as needed
    Component* componentOfType(std::string_view typeName) const;

    // Scene building only: before the object enters the scene, no lifecycle runs.
    void setParentDetached(GameObject* parent);
    void setActiveDetached(bool active) { activeSelf_ = active; }
    Component* attachDetached(std::unique_ptr<Component> component, const struct TypeInfo* type);

  private:
    friend class Engine;
    static bool isGone(const Component& c);
    // getComponent's kept answers, one per type asked for, good while `version` is componentsVersion_.
    struct Lookup {
        const std::type_info* type = nullptr;
        std::uint32_t version = ~0u;
        Component* found = nullptr;
        void* typed = nullptr;  // found as the type asked for
    };
    Lookup& lookup(const std::type_info& type) const;
    void componentsChanged() { ++componentsVersion_; }
    // Stamps this object moved (its subtree's versions change) and lists the subtree for the watchers.
    void moved();
    void listMoved();
    // Counts this subtree's marked objects in every object on the way up to the root.
    void addMarkedBelow(int delta) {
        for (GameObject* o = this; o; o = o->parent_) o->markedBelow_ += delta;
    }

    glm::vec3 localPosition_{0};
    glm::quat localRotation_{1, 0, 0, 0};
    glm::vec3 localScale_{1};
    std::uint64_t movedAt_ = 0;                   // the engine's move stamp of its last move
    mutable std::uint64_t worldVersion_ = ~0ull;  // the version worldMatrix_ was made for
    mutable glm::mat4 worldMatrix_{1.0f};
    std::uint32_t listedFor_ = 0;  // a bit per move watcher that has this object on its list
    std::uint32_t watchedBy_ = 0;  // a bit per watcher of marked objects that marked this one
    int markedBelow_ = 0;          // objects of this subtree (itself too) some watcher marked

    Engine* engine_;
    GameObject* parent_ = nullptr;
    std::vector<GameObject*> children_;
    std::vector<std::unique_ptr<Component>> components_;
    std::uint32_t componentsVersion_ = 0;  // bumped whenever components_ gains or loses one
    mutable std::vector<Lookup> lookups_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;  // becomes true when it enters the scene
    bool inScene_ = false;            // false while a scene file is being built
    bool destroyed_ = false;
};

// The house's one walk of an object tree: visit(object) for root and every object below it, each
// parent before its children, children in order. A visitor that returns bool prunes: false leaves
// that object's children unvisited. A visit may change the tree (a lifecycle callback adds or moves
// children): an object's children are read once its own visit is over, as they stand then. A const
// root walks const objects.
template <class Node, class Visit>
requires std::is_same_v<std::remove_const_t<Node>, GameObject>
void forEachInTree(Node& root, Visit&& visit) {
    if constexpr (std::is_same_v<std::invoke_result_t<Visit&, Node&>, bool>) {
        if (!visit(root)) return;
    } else {
        visit(root);
    }
    if (root.childCount() == 0) return;
    const std::vector<GameObject*> children = root.children();  // the visit may have changed the list
    for (GameObject* child : children) forEachInTree(static_cast<Node&>(*child), visit);
}

template <class T>
T* GameObject::getComponentInChildren() const {
    T* found = nullptr;
    forEachInTree(*this, [&](const GameObject& o) {
        if (!found && o.activeInHierarchy_) found = o.getComponent<T>();
        return !found;
    });
    return found;
}

template <class T>
T* GameObject::addComponent() {
    return static_cast<T*>(addComponent(std::make_unique<T>()));
}

}  // namespace binrun
