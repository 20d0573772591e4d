#pragma once
// Engine: owns the scene graph and runs the frame.
//
// One engine is current at a time (the one constructed last that is still alive); handles resolve
// through it, and the game's static operations (progress, time, find) reach it with current().
//
// Frame order (docs/frame.md):
//   1. pending starts
//   2. physics steps from the accumulator of scaled time: pending starts, every onFixedUpdate, then
//      each system's fixedStep (the physics world steps and delivers contacts)
//   3. pending starts, then every onUpdate
//   4. delayed calls that are due, then step sequences whose wait is over
//   5. the IK pass: systems' ikPass (the animation system: per animator, the animation step, then
//      onAnimatorIK on the components of its object, then the IK solve)
//   6. every onLateUpdate
//   7. systems draw
//   8. end of frame: deferred destruction, then a requested scene load; input edges cleared
// Each pass walks a snapshot of the components that existed when it began; what is destroyed
// during a pass is skipped at once.

#include <array>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/engine_system.h"
#include "platform/core/game_object.h"
#include "platform/core/game_time.h"
#include "platform/core/key_value_store.h"
#include "platform/core/log.h"
#include "platform/core/object_table.h"
#include "platform/core/random.h"
#include "platform/core/scene_manager.h"
#include "platform/device/device.h"
#include "platform/input/input.h"

namespace binrun {

class Registry;
struct TypeInfo;
using json = nlohmann::json;

class Engine {
  public:
    Engine(const Registry& registry, Log& log);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine* current();

    // Services.
    const Registry& registry() const { return registry_; }
    Log& log() { return log_; }
    GameTime& time() { return time_; }
    const GameTime& time() const { return time_; }
    Random& random() { return random_; }
    Input& input() { return input_; }
    Device& device() { return device_; }
    SceneManager& scenes() { return scenes_; }
    KeyValueStore& store() { return *store_; }
    void setStore(KeyValueStore* store) { store_ = store ? store : &memoryStore_; }
    ObjectTable& objectTable() { return table_; }
    std::vector<GameObject*>& rootsForReparent() { return roots_; }

    void setTimeScale(float scale);

    // Whether the frames are shown: seen and heard. A headless autopilot run's are not: what only an eye
    // or an ear would notice (where the chase camera hangs, how the wheels turn and steer, the sound
    // mix sent to the speakers) is left out there; the game itself plays exactly the same.
    void setShown(bool shown) { shown_ = shown; }
    bool shown() const { return shown_; }

    // Subsystems, one per type, called in the order they were added.
    template <class S>
    S& addSystem(std::unique_ptr<S> system) {
        S& ref = *system;
        systemsByType_[typeid(S)] = system.get();
        systemLookups_.clear();
        systems_.push_back(std::move(system));
        return ref;
    }
    // Asked every frame from game code (a gizmo asking for the drawing), so the answer for each
    // asked type is kept by its type_info's address: a few pointer compares, no name hashing.
    template <class S>
    S* system() const {
        const std::type_info* type = &typeid(S);
        for (const auto& [asked, found] : systemLookups_)
            if (asked == type) return static_cast<S*>(found);
        auto it = systemsByType_.find(typeid(S));
        EngineSystem* found = it == systemsByType_.end() ? nullptr : it->second;
        systemLookups_.emplace_back(type, found);
        return static_cast<S*>(found);
    }

    // Move watchers. A system (physics, drawing) asks for a watcher once; from then on every object in
    // the scene whose world pose may have changed (its transform set, an ancestor's, a new parent) is
    // listed for it once, until it takes the list. Objects freed meanwhile are left out. A watcher of
    // marked objects only hears of the objects it marked with watchMoves (physics: those with bodies,
    // so a truck's many parts moving each step cost it nothing).
    static constexpr int kMaxMoveWatchers = 32;
    enum class Watch { Everything, MarkedObjects };
    int addMoveWatcher(Watch what = Watch::Everything);
    void watchMoves(int watcher, GameObject& object, bool watch);
    // Appends the objects that moved since the last take and clears the watcher's list.
    void takeMoved(int watcher, std::vector<GameObject*>& out);
    void objectMoved(GameObject& object);  // for GameObject
    // Whether a move of the object is news to some watcher (for GameObject, before objectMoved).
    bool moveIsNews(const GameObject& object) const {
        return ((watchEverything_ | object.watchedBy_) & ~object.listedFor_) != 0;
    }
    bool watchesEverything() const { return watchEverything_ != 0; }
    // A stamp for each move, later than every one before it (GameObject's transform versions).
    std::uint64_t nextMoveStamp() { return ++moveStamp_; }

    // Objects.
    GameObject* createObject(const std::string& name, GameObject* parent = nullptr);
    // Deep copy: children and components (fields copied; references keep their targets).
    GameObject* instantiate(const GameObject& original, GameObject* parent = nullptr);
    void destroy(GameObject* object);
    void destroy(Component* component);
    void dontDestroyOnLoad(GameObject* object);

    const std::vector<GameObject*>& roots() const { return roots_; }
    // Active objects only, in creation order. Asked every frame for the camera, so the answer for each
    // tag is kept until the scene changes (sceneVersion) or the object found no longer qualifies (gone,
    // switched off, given another tag); an object given the tag in play while another holds it is
    // found once the scene next changes.
    GameObject* findWithTag(const std::string& tag) const;
    std::vector<GameObject*> findAllWithTag(const std::string& tag) const;
    GameObject* find(const std::string& nameOrPath) const;  // "/A/B" is a path, else a name
    // Any object (active or not) by path "/Root/Child"; null when there is none.
    GameObject* findByPath(const std::string& path) const;
    std::vector<GameObject*> allObjects() const;  // creation order, including inactive
    template <class T>
    T* findObjectOfType() const {
        for (Component* c : live_)
            if (c && !c->destroyed_ && c->owner_->activeInHierarchy())
                if (auto* t = dynamic_cast<T*>(c)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> findObjectsOfType() const {
        std::vector<T*> out;
        for (Component* c : live_)
            if (c && !c->destroyed_ && c->owner_->activeInHierarchy())
                if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
        return out;
    }
    std::vector<Component*> componentsOfType(const std::string& typeName) const;  // on active objects
    // Moves whenever what findObjectsOfType answers may change: a component joins or leaves the scene,
    // is destroyed, or an object is switched on or off. A system that asks every frame (the drawing)
    // keeps its answer until this moves. Enabling a component does not move it: callers check enabled().
    std::uint64_t sceneVersion() const { return sceneVersion_; }

    // Calls by name through the reflection table.
    // Calls `operation` on `target`; the result is the operation's value as JSON (null for none).
    // Returns an error message instead when there is no such operation or it failed.
    struct CallResult {
        // What went wrong, for callers that treat the kinds apart (a delayed call to an operation
        // that does not exist is reported; one that stopped has already logged its line).
        enum class Error { None, NoType, NoOperation, WrongArgument, Stopped, Failed };
        json value;
        std::string error;
        Error kind = Error::None;
    };
    CallResult call(Component& target, const std::string& operation, const json& argument = json());
    // Calls the operation on every component of `object` that has it. With `requireReceiver`, no
    // receiver writes one log line. Returns how many received it.
    int sendMessage(GameObject& object, const std::string& operation, const json& argument = json(),
                    bool requireReceiver = true);

    // The IK callbacks of one animated object: onAnimatorIK(layer) on each of its started, enabled
    // components (the animation system calls this between its animation step and its IK solve).
    void animatorIK(GameObject& animated, int layer);
    // onDrawGizmos of every active, enabled component (the drawing asks for it while gizmos are shown).
    void drawGizmos();

    // The frame (see the order above). `realDeltaSeconds` is the real time since the last frame.
    void frame(double realDeltaSeconds);
    // Called by the scene manager at the end of a frame.
    void replaceScene(std::vector<GameObject*> newRoots);

    // Running sequences for the console: object path, component type, name, what it waits for.
    json describeSequences() const;

    // For the scene loader: a new object not yet in the scene, and putting a built tree into it.
    GameObject* createDetached(const std::string& name);
    void discardDetached(GameObject* root);
    void enterScene(GameObject* root);

    // Component lifecycle plumbing used by GameObject and Component.
    void componentAdded(Component& c);
    void objectActiveChanged(GameObject& object);
    void componentEnabledChanged(Component& c);
    void addInvoke(Component& c, std::string_view op, double delay, double rate);
    void cancelInvoke(const Component& c, std::string_view op);  // empty op: all of them
    bool isInvoking(const Component& c, std::string_view op) const;
    void sequenceStarted(Component& c);

    // Runs `fn` as a component callback: a missing reference or other failure is logged once per
    // component and callback, and the frame goes on.
    template <class Fn>
    void guarded(Component& c, const char* what, Fn&& fn);

  private:
    bool shown_ = true;
    struct DelayedCall {
        Ref<Component> target;
        std::string operation;
        double due;
        double rate;  // <= 0: once
        uint64_t order;
    };

    void runPendingStarts();
    enum PassIndex { kFixed, kUpdate, kLate, kPassCount };
    template <class Fn>
    void pass(PassIndex index, unsigned bit, const char* what, Fn&& fn);
    void addLive(Component* c);
    static bool parkable(const Component& c);  // disabled or inactive, with no onEnable pending
    void unpark(Component& c);                 // back into the passes it was parked out of
    void compactFreed();
    void runDelayedCalls();
    void runSequences();
    void endOfFrame();
    void flushDestroyed();
    // Scene entry, instantiate and scene replacement: these detached trees join the scene under
    // parent (none: as roots), then the lifecycle runs over them.
    void attachRoots(const std::vector<GameObject*>& roots, GameObject* parent);
    void activateTree(GameObject& object);
    void deactivateTree(GameObject& object);
    void updateActiveInHierarchy(GameObject& object, bool parentActive);
    void markDestroyed(GameObject& object);
    void freeObject(GameObject* object);
    void reportFailure(Component& c, const char* what, const std::string& message);

    const Registry& registry_;
    Log& log_;
    GameTime time_;
    Random random_;
    Input input_;
    Device device_;
    SceneManager scenes_;
    MemoryStore memoryStore_;
    KeyValueStore* store_ = &memoryStore_;
    ObjectTable table_;
    Engine* previous_ = nullptr;

    std::vector<std::unique_ptr<EngineSystem>> systems_;
    std::unordered_map<std::type_index, EngineSystem*> systemsByType_;
    mutable std::vector<std::pair<const std::type_info*, EngineSystem*>> systemLookups_;  // see system()
    struct TagLookup {
        std::string tag;
        std::uint64_t sceneVersion;
        ObjectRef found;
    };
    mutable std::vector<TagLookup> tagLookups_;  // see findWithTag()

    std::vector<GameObject*> objects_;  // every object, creation order; null once freed
    std::vector<GameObject*> roots_;    // objects in the scene without a parent
    std::vector<Component*> live_;      // components in the scene, creation order
    std::uint64_t sceneVersion_ = 0;    // see sceneVersion()
    // live_ less those idle in each pass and those parked out of it while disabled or inactive,
    // in live_'s order (liveOrder_).
    std::array<std::vector<Component*>, kPassCount> passLists_;
    uint64_t nextLiveOrder_ = 0;
    int runningPass_ = -1;                        // the pass being run, -1 between passes
    size_t passCursor_ = 0;                       // its position in its list
    std::unordered_set<const Component*> freed_;  // freed since the last compaction
    std::unordered_set<const GameObject*> freedObjects_;
    std::vector<Component*> pendingStart_;
    std::vector<GameObject*> pendingDestroyObjects_;
    std::vector<Component*> pendingDestroyComponents_;
    std::vector<DelayedCall> invokes_;
    uint64_t invokeOrder_ = 0;
    std::vector<Ref<Component>> sequenceOwners_;
    std::set<std::pair<uint64_t, const char*>> reported_;
    std::vector<std::vector<ObjectRef>> moved_;  // per move watcher: listed since its last take
    std::uint32_t watchEverything_ = 0;          // a bit per watcher of every object
    std::uint64_t moveStamp_ = 0;
};

template <class Fn>
void Engine::guarded(Component& c, const char* what, Fn&& fn) {
    try {
        fn();
    } catch (const MissingReference& e) {
        reportFailure(c, what, std::string("missing reference to a ") + e.what());
    } catch (const std::exception& e) {
        reportFailure(c, what, e.what());
    }
}

// Shorthands for game code.
inline Engine& engine() {
    return *Engine::current();
}
inline void gameLog(const std::string& line) {
    Engine::current()->log().line(line);
}

}  // namespace binrun
