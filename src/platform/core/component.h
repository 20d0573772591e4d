#pragma once
// Component: the base of every behaviour attached to a scene object.
//
// Lifecycle calls, in the frame order of docs/frame.md: onAwake when its object first becomes active
// in the hierarchy; onEnable/onDisable whenever it becomes (in)active and enabled; onStart once, before
// its first fixed step or update; onFixedUpdate every physics step; contact reports after each step;
// onUpdate; onAnimatorIK in the IK pass (only on the object of an Animator, after its animation step);
// onLateUpdate; onDestroy at the end of the frame it was
// destroyed in. Disabled components and inactive objects get no calls.
//
// Delayed calls and messages reach operations by the names the type registered (see reflection.h).

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/contact.h"
#include "platform/core/handle.h"
#include "platform/core/sequence.h"

namespace binrun {

class GameObject;
class Engine;
struct TypeInfo;

class Component : public Object {
  public:
    Component() = default;
    Component(const Component& other);  // copies fields' owner-free state only (see Engine::instantiate)
    Component& operator=(const Component&) = delete;
    ~Component() override;

    virtual void onAwake() {}
    virtual void onEnable() {}
    virtual void onStart() {}
    // The frame passes. A type that does not override one of these is dropped from that pass after
    // its first call (the base version marks it), so idle components cost nothing per frame. Do not
    // call these base versions from an override.
    virtual void onFixedUpdate() { idlePasses_ |= kFixedPass; }
    virtual void onUpdate() { idlePasses_ |= kUpdatePass; }
    virtual void onLateUpdate() { idlePasses_ |= kLatePass; }
    virtual void onAnimatorIK(int /*layer*/) {}
    // Only while the debug view shows gizmos: after the late update, for the gizmo calls (see debug.h).
    // Markers that only draw themselves there cost nothing per frame otherwise.
    virtual void onDrawGizmos() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}
    virtual void onTriggerEnter(const Contact&) {}
    virtual void onTriggerStay(const Contact&) {}
    virtual void onTriggerExit(const Contact&) {}
    virtual void onCollisionEnter(const Contact&) {}
    virtual void onCollisionStay(const Contact&) {}
    virtual void onCollisionExit(const Contact&) {}

    /// What is wrong with the fields a scene gave this component, "" when nothing. A component that
    /// can be authored wrongly says so here, logs it once at creation and carries on; `binrun
    /// --check-scenes` reports it for every component of every scene.
    virtual std::string sceneProblem() const { return ""; }
    /// After one of its fields was written from outside the game's code (the console's `set`), for a
    /// component whose fields something else keeps a copy of (a renderer's, the drawing).
    virtual void onFieldWritten() {}
    /// What keeps level `level` from being played as the scene authored it, one line each (none:
    /// empty). `binrun --check-scenes` asks every component of a scene whose objects are grouped by
    /// level (the game's level controller), once for each level, with that level's group of objects,
    /// which the file keeps inactive, as the game does for every level but the one played.
    virtual std::vector<std::string> levelProblems(int /*level*/, const GameObject& /*levelObjects*/) const {
        return {};
    }

    GameObject& gameObject() const { return *owner_; }
    ObjectRef objectRef() const;
    Engine& engine() const;
    const TypeInfo* type() const { return type_; }

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool isActiveAndEnabled() const;
    bool destroyed() const { return destroyed_; }

    template <class T>
    T* getComponent() const;
    void setEnabledDetached(bool enabled) { enabled_ = enabled; }  // scene building only

    // Delayed calls by name, in game time. They survive deactivation and die with the component.
    void invoke(std::string_view operation, float delay);
    void invokeRepeating(std::string_view operation, float delay, float rate);
    void cancelInvoke(std::string_view operation);
    void cancelInvoke();
    bool isInvoking(std::string_view operation) const;

    // Step sequences (see sequence.h). A finished sequence is dropped at once.
    void startSequence(std::string_view name, Sequence sequence);
    void stopSequence(std::string_view name);
    void stopAllSequences();
    bool isRunning(std::string_view name) const;

    struct RunningSequence {
        std::string name;
        Sequence sequence;
        bool stopRequested = false;  // stopped from inside its own step; freed once the step returns
    };
    const std::vector<RunningSequence>& sequences() const { return sequences_; }

    static constexpr unsigned kFixedPass = 1, kUpdatePass = 2, kLatePass = 4;

  private:
    friend class Engine;
    friend class GameObject;

    unsigned idlePasses_ = 0;    // passes whose callback this type leaves to the base (see above)
    unsigned parkedPasses_ = 0;  // passes it was taken out of while disabled or inactive
    uint64_t liveOrder_ = 0;     // its place in the engine's live list
    GameObject* owner_ = nullptr;
    const TypeInfo* type_ = nullptr;
    bool enabled_ = true;
    bool awakened_ = false;
    bool started_ = false;
    bool startQueued_ = false;
    bool enabledCalled_ = false;  // onEnable delivered and not yet matched by onDisable
    bool destroyed_ = false;
    std::vector<RunningSequence> sequences_;
    const Sequence* resuming_ = nullptr;  // the sequence whose step is running now
};

}  // namespace binrun

#include "platform/core/game_object.h"

namespace binrun {
template <class T>
T* Component::getComponent() const {
    return owner_->getComponent<T>();
}
}  // namespace binrun
