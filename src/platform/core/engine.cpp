/*
 * Runs the game's objects frame by frame: it owns the GameObjects, calls their components'
 * lifecycle callbacks and drives the systems. Components join live_ and the pass lists when their
 * object enters the scene, are started from pendingStart_, and then take part in the fixed, update
 * and late passes of frame(). Destruction has two stages: destroy() calls onDisable, marks and
 * queues, while flushDestroyed() at the end of the frame calls onDestroy and releases the memory,
 * so raw pointers held during a pass stay valid. The flags awakened_, enabledCalled_ and
 * startQueued_ record which callbacks have been made and keep re-entrant calls from repeating
 * them. Handles resolve through the object table of the current engine.
 */
#include "platform/core/engine.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <unordered_map>

#include "platform/core/reflection.h"

namespace binrun {

namespace {
Engine* currentEngine = nullptr;  // the engine handles resolve through; set by the constructor
}

// Gives null both when there is no engine and when the id has left the table, which happens as
// soon as an object is freed, before its memory goes.
Object* resolveObject(ObjectId id) {
    return currentEngine ? currentEngine->objectTable().find(id) : nullptr;
}

void throwMissingReference(const char* typeName) {
    throw MissingReference(typeName);
}

Engine::Engine(const Registry& registry, Log& log) : registry_(registry), log_(log) {
    // Remembering the engine that was current lets engines nest: with A alive, making B switches
    // handles to B, and destroying B gives them back to A.
    previous_ = currentEngine;
    currentEngine = this;
    device_.log = [this](const std::string& line) { log_.line(line); };
    random_.setHeardBy(&input_);
    scenes_.setHeardBy(&input_);
}

Engine::~Engine() {
    // Free every object without lifecycle calls: the game is gone.
    for (GameObject* o : objects_)
        if (o) {
            // The whole table is emptied before the first delete, so a handle followed from some
            // object's destructor reads none instead of reaching an object that is already
            // deleted.
            for (auto& c : o->components_) table_.remove(*c);
            table_.remove(*o);
        }
    for (GameObject* o : objects_) delete o;
    objects_.clear();
    // Systems go after the objects, so they still exist while component destructors run.
    systems_.clear();
    // Only a current engine hands over; if another one has taken its place, that one stays
    // current.
    if (currentEngine == this) currentEngine = previous_;
}

Engine* Engine::current() {
    return currentEngine;
}

// Precondition: scale is above 0. The next frame() uses it to turn real time into game time; the
// unscaled times don't depend on it.
void Engine::setTimeScale(float scale) {
    assert(scale > 0 && "the game never sets a time scale of 0");
    time_.timeScale = scale;
}

// ---- move watchers ------------------------------------------------------------------------

int Engine::addMoveWatcher(Watch what) {
    // A watcher's index is also its bit in watchEverything_, watchedBy_ and listedFor_: the third
    // watcher gets index 2 and bit 4. The limit keeps the shifts within the 32-bit masks.
    assert(moved_.size() < kMaxMoveWatchers && "one move watcher per system is plenty");
    moved_.emplace_back();
    const int watcher = static_cast<int>(moved_.size()) - 1;
    if (what == Watch::Everything) watchEverything_ |= 1u << watcher;
    return watcher;
}

// The marked count follows whether an object is watched, not by how many. Going from no watcher to
// one adds 1, a second watcher (0b01 to 0b11) changes nothing, and clearing the last bit takes 1
// off.
void Engine::watchMoves(int watcher, GameObject& object, bool watch) {
    const std::uint32_t bit = 1u << watcher;
    const bool was = object.watchedBy_ != 0;
    object.watchedBy_ = watch ? object.watchedBy_ | bit : object.watchedBy_ & ~bit;
    if (was != (object.watchedBy_ != 0)) object.addMarkedBelow(was ? -1 : 1);
}

void Engine::objectMoved(GameObject& o) {
    // Watchers that want this object and don't have it on their list yet. With watchEverything_
    // 0b001, watchedBy_ 0b100 and listedFor_ 0b001, due is 0b100 and the object goes to moved_[2]
    // alone. However often it moves, it is listed once per watcher until takeMoved().
    std::uint32_t due = (watchEverything_ | o.watchedBy_) & ~o.listedFor_;
    o.listedFor_ |= due;
    for (std::size_t w = 0; due; ++w, due >>= 1)
        if (due & 1u) moved_[w].push_back(ObjectRef(&o));
}

// Appends to out without clearing it. Clearing the listed bit is what lets the object's next move
// list it again. Objects freed since they moved are dropped, because their handles read none.
void Engine::takeMoved(int watcher, std::vector<GameObject*>& out) {
    const std::uint32_t bit = 1u << watcher;
    for (const ObjectRef& ref : moved_[static_cast<std::size_t>(watcher)])
        if (GameObject* o = ref.get()) {
            o->listedFor_ &= ~bit;
            out.push_back(o);
        }
    moved_[static_cast<std::size_t>(watcher)].clear();
}

// ---- objects ------------------------------------------------------------------------------

GameObject* Engine::createDetached(const std::string& name) {
    // The engine owns the object from here on through objects_. It has no parent and is not in
    // roots_, so it stays out of the scene until attachRoots() links its tree.
    auto* o = new GameObject(*this, name);
    table_.add(*o);
    objects_.push_back(o);
    return o;
}

// Sets up links and active flags without lifecycle calls; componentAdded() makes those when
// components arrive. Under a detached parent the new object stays outside the scene too, and
// enters with that parent's tree.
GameObject* Engine::createObject(const std::string& name, GameObject* parent) {
    GameObject* o = createDetached(name);
    if (parent) {
        o->parent_ = parent;
        parent->children_.push_back(o);
        if (parent->inScene_) {
            // Must precede updateActiveInHierarchy(), which leaves an object inactive while
            // inScene_ is false.
            o->inScene_ = true;
            updateActiveInHierarchy(*o, parent->activeInHierarchy_);
        }
    } else {
        o->inScene_ = true;
        o->activeInHierarchy_ = o->activeSelf_;
        ++sceneVersion_;
        roots_.push_back(o);
    }
    return o;
}

// Frees a tree without onDisable or onDestroy. The root must not hang under a parent, since
// nothing here takes it out of a children_ list.
void Engine::discardDetached(GameObject* root) {
    std::vector<GameObject*> all;
    forEachInTree(*root, [&](GameObject& o) { all.push_back(&o); });
    for (GameObject* o : all) freeObject(o);
    compactFreed();  // never called from inside a pass: scene building happens between frames
}

void Engine::enterScene(GameObject* root) {
    attachRoots({root}, nullptr);
}

void Engine::attachRoots(const std::vector<GameObject*>& roots, GameObject* parent) {
    // Every tree is in the scene before the lifecycle runs over any, so onAwake sees them all.
    for (GameObject* r : roots) {
        if (parent) {
            r->parent_ = parent;
            parent->children_.push_back(r);
            // The ancestors take over the number of watched objects in the joining tree;
            // flushDestroyed() subtracts the same count when a tree leaves.
            parent->addMarkedBelow(r->markedBelow_);
        } else {
            roots_.push_back(r);
        }
        forEachInTree(*r, [&](GameObject& o) {
            o.inScene_ = true;
            for (auto& c : o.components_) addLive(c.get());
        });
        // Activity is settled for this tree while no callback has run yet, so onAwake in one tree
        // can already rely on the active flags of the others.
        updateActiveInHierarchy(*r, parent ? parent->activeInHierarchy_ : true);
    }
    for (GameObject* r : roots)
        if (r->activeInHierarchy_) activateTree(*r);
}

GameObject* Engine::instantiate(const GameObject& original, GameObject* parent) {
    // The copy is built detached, each object under the copy of its parent, then attached as one tree.
    std::unordered_map<const GameObject*, GameObject*> copyOf;
    // The walk meets a parent before its children, so copyOf already holds the copy of src.parent_
    // when a child needs it.
    forEachInTree(original, [&](const GameObject& src) {
        GameObject* o = createDetached(src.name);
        o->tag = src.tag;
        o->layer = src.layer;
        o->activeSelf_ = src.activeSelf_;
        o->localPosition_ = src.localPosition_;
        o->localRotation_ = src.localRotation_;
        o->localScale_ = src.localScale_;
        for (const auto& c : src.components_) {
            // A component that is destroyed, or whose type has no clone function, is left out of
            // the copy; the rest keep their order.
            if (c->destroyed_ || !c->type_ || !c->type_->clone) continue;
            std::unique_ptr<Component> clone = c->type_->clone(*c);
            if (!clone) continue;
            clone->type_ = c->type_;
            clone->owner_ = o;
            table_.add(*clone);
            o->components_.push_back(std::move(clone));
            o->componentsChanged();
        }
        // The original's own parent isn't in copyOf, so the top copy is left unlinked and
        // attachRoots() puts it under the requested parent.
        if (&src != &original) {
            GameObject* dstParent = copyOf.at(src.parent_);
            o->parent_ = dstParent;
            dstParent->children_.push_back(o);
            dstParent->addMarkedBelow(o->markedBelow_);
        }
        copyOf[&src] = o;
    });
    GameObject* root = copyOf.at(&original);
    attachRoots({root}, parent);
    return root;
}

// First stage of destruction for a tree: onDisable runs now, while the objects can still be
// reached, and sequences stop. The memory stays until flushDestroyed().
void Engine::markDestroyed(GameObject& object) {
    forEachInTree(object, [&](GameObject& o) {
        if (o.destroyed_) return false;  // its tree is marked already
        // Saved before the callbacks, since an onDisable may change the object's activity while
        // its remaining components still need theirs.
        const bool wasActive = o.activeInHierarchy_;
        o.destroyed_ = true;
        ++sceneVersion_;
        for (auto& c : o.components_) {
            if (c->destroyed_) continue;
            if (wasActive && c->enabledCalled_) {
                // Cleared before the call, so a callback that disables or destroys its own
                // component doesn't get onDisable twice. The other places that make this call keep
                // the same order.
                c->enabledCalled_ = false;
                guarded(*c, "onDisable", [&] { c->onDisable(); });
            }
            c->destroyed_ = true;
            c->stopAllSequences();
        }
        return true;
    });
}

// Queues just the top object, as its tree is freed with it. A child destroyed earlier than its
// parent stands earlier in the queue, so flushDestroyed() has unlinked it before it walks the
// parent's tree and it isn't freed twice.
void Engine::destroy(GameObject* object) {
    if (!object || object->destroyed_) return;
    markDestroyed(*object);
    pendingDestroyObjects_.push_back(object);
}

// The component stays in its owner's components_, marked destroyed, until flushDestroyed(), so
// loops over that vector are not disturbed by a destroy from a callback.
void Engine::destroy(Component* c) {
    if (!c || c->destroyed_) return;
    if (c->owner_->activeInHierarchy_ && c->enabledCalled_) {
        c->enabledCalled_ = false;
        guarded(*c, "onDisable", [&] { c->onDisable(); });
    }
    c->destroyed_ = true;
    ++sceneVersion_;
    c->stopAllSequences();
    pendingDestroyComponents_.push_back(c);
}

void Engine::dontDestroyOnLoad(GameObject* object) {
    if (!object) return;
    // The flag goes on the root because replaceScene() looks at roots alone; asking for a child
    // therefore keeps its whole tree.
    object->root()->keepAlive = true;
}

// Handles one object, not its children: callers collect the tree first. A top object with a parent
// must be unlinked by the caller, or that parent keeps a pointer to deleted memory.
void Engine::freeObject(GameObject* o) {
    // Handles read none at once; the memory goes at the next compaction, which also drops the
    // object and its components from every list in one sweep.
    for (auto& c : o->components_) {
        freed_.insert(c.get());
        table_.remove(*c);
    }
    table_.remove(*o);
    freedObjects_.insert(o);
}

GameObject* Engine::findWithTag(const std::string& tag) const {
    auto qualifies = [&tag](const GameObject* o) {
        return o && o->inScene_ && !o->destroyed_ && o->activeInHierarchy_ && o->tag == tag;
    };
    // Lookups are kept per tag together with the scene version they were made at. An unchanged
    // version lets the scan be skipped, but the object is still checked, since its tag can change
    // without the version moving.
    auto kept = std::find_if(tagLookups_.begin(), tagLookups_.end(),
                             [&tag](const TagLookup& l) { return l.tag == tag; });
    if (kept != tagLookups_.end() && kept->sceneVersion == sceneVersion_)
        if (GameObject* o = kept->found.get(); qualifies(o)) return o;
    // objects_ is in creation order, so the scan gives the oldest active object with the tag.
    for (GameObject* o : objects_)
        if (qualifies(o)) {
            // Only a found object is kept: one made later with the tag and no component moves no version.
            if (kept == tagLookups_.end()) kept = tagLookups_.insert(tagLookups_.end(), {tag, 0, {}});
            kept->sceneVersion = sceneVersion_;
            kept->found = ObjectRef(o);
            return o;
        }
    return nullptr;
}

std::vector<GameObject*> Engine::findAllWithTag(const std::string& tag) const {
    std::vector<GameObject*> out;
    for (GameObject* o : objects_)
        if (o && o->inScene_ && !o->destroyed_ && o->activeInHierarchy_ && o->tag == tag) out.push_back(o);
    return out;
}

// A leading slash selects a path from the roots; anything else is compared with object names, and
// the oldest match wins. Inactive objects are not found either way.
GameObject* Engine::find(const std::string& nameOrPath) const {
    if (!nameOrPath.empty() && nameOrPath[0] == '/') {
        GameObject* o = findByPath(nameOrPath);
        return o && o->activeInHierarchy_ ? o : nullptr;
    }
    for (GameObject* o : objects_)
        if (o && o->inScene_ && !o->destroyed_ && o->activeInHierarchy_ && o->name == nameOrPath) return o;
    return nullptr;
}

GameObject* Engine::findByPath(const std::string& path) const {
    return GameObject::findAbsolutePath(roots_, path);
}

// Includes inactive objects, unlike find() and the tag lookups.
std::vector<GameObject*> Engine::allObjects() const {
    std::vector<GameObject*> out;
    for (GameObject* o : objects_)
        if (o && o->inScene_ && !o->destroyed_) out.push_back(o);
    return out;
}

// Compares the exact registered type name and returns matches in the order they joined the scene.
// Disabled components are included as long as their object is active.
std::vector<Component*> Engine::componentsOfType(const std::string& typeName) const {
    std::vector<Component*> out;
    for (Component* c : live_)
        if (c && !c->destroyed_ && c->owner_->activeInHierarchy_ && c->type_ && c->type_->name == typeName)
            out.push_back(c);
    return out;
}

// ---- lifecycle ----------------------------------------------------------------------------

void Engine::updateActiveInHierarchy(GameObject& o, bool parentActive) {
    ++sceneVersion_;
    forEachInTree(o, [&](GameObject& x) {
        // Reads the parent's flag after the walk has renewed it. With an active root, a child
        // whose activeSelf_ is false and a grandchild whose activeSelf_ is true, the child becomes
        // inactive and so does the grandchild. Only flags change here; callbacks are up to the
        // caller.
        const bool above = &x == &o ? parentActive : x.parent_->activeInHierarchy_;
        x.activeInHierarchy_ = above && x.activeSelf_ && x.inScene_;
    });
}

void Engine::componentAdded(Component& c) {
    GameObject& o = *c.owner_;
    // In a detached tree nothing runs yet: attachRoots() makes the component live and activates it
    // later.
    if (!o.inScene_) return;
    addLive(&c);
    // On an inactive object the component is live but not awake; activateTree() continues from
    // here once the object becomes active.
    if (!o.activeInHierarchy_) return;
    if (!c.awakened_) {
        c.awakened_ = true;
        guarded(c, "onAwake", [&] { c.onAwake(); });
    }
    // Tested after onAwake, which may have disabled or destroyed the component or already caused
    // its onEnable.
    if (c.enabled_ && !c.destroyed_ && !c.enabledCalled_) {
        c.enabledCalled_ = true;
        unpark(c);
        guarded(c, "onEnable", [&] { c.onEnable(); });
    }
    // Queued even when disabled: runPendingStarts() drops such an entry and resets startQueued_,
    // and enabling the component queues it again.
    if (!c.started_ && !c.startQueued_) {
        c.startQueued_ = true;
        pendingStart_.push_back(&c);
    }
}

void Engine::activateTree(GameObject& root) {
    forEachInTree(root, [&](GameObject& o) {
        // Nothing below an inactive object can be active, so the whole branch is skipped.
        if (!o.activeInHierarchy_ || o.destroyed_) return false;
        // Snapshot: components added by onAwake are handled by componentAdded.
        std::vector<Component*> comps;
        // Raw pointers are enough, because a component destroyed by a callback keeps its memory
        // until the end of the frame.
        for (auto& c : o.components_) comps.push_back(c.get());
        for (Component* c : comps) {
            // Each callback can destroy a later component or switch the object off, so both are
            // checked again for each one.
            if (c->destroyed_ || !o.activeInHierarchy_) continue;
            if (!c->awakened_) {
                c->awakened_ = true;
                guarded(*c, "onAwake", [&] { c->onAwake(); });
            }
            if (c->enabled_ && !c->destroyed_ && !c->enabledCalled_ && o.activeInHierarchy_) {
                c->enabledCalled_ = true;
                unpark(*c);
                guarded(*c, "onEnable", [&] { c->onEnable(); });
            }
            if (!c->started_ && !c->startQueued_) {
                c->startQueued_ = true;
                pendingStart_.push_back(c);
            }
        }
        return true;  // its children as they stand after its callbacks
    });
}

// Expects the active flags to be updated already. A component gets onDisable only if
// enabledCalled_ shows that its onEnable was made.
void Engine::deactivateTree(GameObject& o) {
    forEachInTree(o, [&](GameObject& x) {
        if (&x != &o && x.activeInHierarchy_) return false;  // still active below: nothing to disable
        if (x.destroyed_) return false;
        for (auto& c : x.components_) {
            if (c->destroyed_) continue;
            if (c->enabledCalled_) {
                c->enabledCalled_ = false;
                guarded(*c, "onDisable", [&] { c->onDisable(); });
            }
            c->stopAllSequences();  // a sequence ends with its object's deactivation
        }
        return true;
    });
}

// Compares activity before and after, so callbacks run only on a real change. Setting activeSelf_
// under an inactive parent leaves both values false and calls nothing. Outside the scene there is
// nothing to do, as attachRoots() computes the flags on entry.
void Engine::objectActiveChanged(GameObject& o) {
    if (!o.inScene_ || o.destroyed_) return;
    const bool was = o.activeInHierarchy_;
    const bool parentActive = o.parent_ ? o.parent_->activeInHierarchy_ : true;
    updateActiveInHierarchy(o, parentActive);
    if (o.activeInHierarchy_ && !was) activateTree(o);
    if (!o.activeInHierarchy_ && was) deactivateTree(o);
}

// Compares enabled_ with enabledCalled_ rather than with an old value, so setting the same state
// again makes no call. While the object is inactive the change just waits for activateTree().
void Engine::componentEnabledChanged(Component& c) {
    if (c.destroyed_ || !c.owner_->inScene_ || !c.owner_->activeInHierarchy_) return;
    if (c.enabled_ && !c.enabledCalled_) {
        c.enabledCalled_ = true;
        unpark(c);
        guarded(c, "onEnable", [&] { c.onEnable(); });
        if (!c.started_ && !c.startQueued_) {
            c.startQueued_ = true;
            pendingStart_.push_back(&c);
        }
    } else if (!c.enabled_ && c.enabledCalled_) {
        c.enabledCalled_ = false;
        guarded(c, "onDisable", [&] { c.onDisable(); });
    }
}

// Empties the queue before a pass, since pass() skips components that have not started. The loop
// goes by index because onStart may append to the vector and move its storage.
void Engine::runPendingStarts() {
    // Starts queued while starting (a component added in onStart) run in the same call.
    for (size_t i = 0; i < pendingStart_.size(); ++i) {
        Component* c = pendingStart_[i];
        if (!c || c->destroyed_ || c->started_) continue;
        if (!c->enabled_ || !c->owner_->activeInHierarchy_) {
            c->startQueued_ = false;  // queued again when it becomes active and enabled
            continue;
        }
        // Set before the call, so a component whose onStart fails is not started again.
        c->started_ = true;
        guarded(*c, "onStart", [&] { c->onStart(); });
    }
    pendingStart_.clear();
}

// Orders only grow and components are appended, which keeps live_ and the pass lists sorted by
// liveOrder_. pass() and unpark() depend on that.
void Engine::addLive(Component* c) {
    c->liveOrder_ = nextLiveOrder_++;
    ++sceneVersion_;
    live_.push_back(c);
    for (auto& list : passLists_) list.push_back(c);
}

// Must not run during a pass, as shrinking a pass list would shift entries under passCursor_.
// Pointers leave the lists before the objects are deleted.
void Engine::compactFreed() {
    if (!freed_.empty()) {
        ++sceneVersion_;
        auto gone = [this](const Component* c) { return freed_.count(c) > 0; };
        std::erase_if(live_, gone);
        std::erase_if(pendingStart_, gone);
        for (auto& list : passLists_) std::erase_if(list, gone);
        freed_.clear();
    }
    if (!freedObjects_.empty()) {
        auto gone = [this](const GameObject* o) { return freedObjects_.count(o) > 0; };
        std::erase_if(objects_, gone);
        std::erase_if(roots_, gone);
        for (const GameObject* o : freedObjects_) delete o;
        freedObjects_.clear();
    }
    // These lists hold handles, and freed targets already read none, so no lookup in the freed
    // sets is needed.
    std::erase_if(invokes_, [](const DelayedCall& d) { return !d.target; });
    std::erase_if(sequenceOwners_, [](const Ref<Component>& r) { return !r; });
}

// Calls fn on each component that is started, enabled and active, then sweeps out those with no
// further business in this list. The sweep waits for the end so that positions hold while
// callbacks run.
template <class Fn>
void Engine::pass(PassIndex index, unsigned bit, const char* what, Fn&& fn) {
    std::vector<Component*>& list = passLists_[index];
    // Components that join the scene during the pass wait for the next one; those re-enabled
    // during it are put back in their place (see unpark), so they run if they come later.
    const uint64_t joinedFrom = nextLiveOrder_;
    bool idleSeen = false, parkSeen = false;
    runningPass_ = index;
    // The size is read anew each round because callbacks can lengthen the list, and the cursor is
    // a member so that unpark() can correct it.
    for (passCursor_ = 0; passCursor_ < list.size(); ++passCursor_) {
        Component* c = list[passCursor_];
        // The list is sorted by liveOrder_, so the first newcomer ends the pass. If nextLiveOrder_
        // was 40 at the start, a component added by a callback gets 40 or more and stops the loop.
        if (c->liveOrder_ >= joinedFrom) break;
        if (c->destroyed_ || !c->started_ || !c->enabled_ || !c->owner_->activeInHierarchy_) {
            parkSeen = parkSeen || parkable(*c);
            continue;
        }
        guarded(*c, what, [&] { fn(*c); });
        idleSeen = idleSeen || (c->idlePasses_ & bit);
    }
    runningPass_ = -1;
    // Idle types leave the pass for good; disabled and inactive components until they are enabled
    // again, so a city full of switched-off objects costs nothing per step.
    if (idleSeen || parkSeen)
        std::erase_if(list, [bit](Component* c) {
            if (c->idlePasses_ & bit) return true;
            // Asked again at sweep time, since a callback later in the pass may have enabled a
            // component that was skipped earlier.
            if (!parkable(*c)) return false;
            c->parkedPasses_ |= bit;
            return true;
        });
}

// A component may leave the lists only while enabledCalled_ is false, because unpark() is called
// exactly where that flag turns true. Parked with the flag still set, it would not come back.
// Destroyed components are left for compactFreed().
bool Engine::parkable(const Component& c) {
    return !c.destroyed_ && !c.enabledCalled_ && (!c.enabled_ || !c.owner_->activeInHierarchy_);
}

void Engine::unpark(Component& c) {
    if (!c.parkedPasses_) return;
    for (int index = 0; index < kPassCount; ++index) {
        // pass() stores its bit argument in parkedPasses_ and this reads it back as 1u << index,
        // so a pass's bit must match its list index.
        if (!(c.parkedPasses_ & (1u << index))) continue;
        std::vector<Component*>& list = passLists_[index];
        auto at = std::lower_bound(list.begin(), list.end(), c.liveOrder_,
                                   [](const Component* x, uint64_t order) { return x->liveOrder_ < order; });
        const size_t position = static_cast<size_t>(at - list.begin());
        list.insert(at, &c);
        // Inserting at or before the cursor pushes the running component one place on, and without
        // this step it would run twice. With the cursor at 5, an insert at 3 moves the running one
        // to 6 and the cursor follows; an insert at 8 is still reached in this pass.
        if (runningPass_ == index && position <= passCursor_) ++passCursor_;
    }
    c.parkedPasses_ = 0;
}

// Logs once per component and callback name, so a failure repeated in each frame gives a single
// line.
void Engine::reportFailure(Component& c, const char* what, const std::string& message) {
    if (!reported_.insert({c.id().serial, what}).second) return;
    const std::string type = c.type_ ? c.type_->name : "component";
    log_.line(type + "." + what + " on " + c.owner_->path() + " stopped: " + message);
}

void Engine::frame(double realDeltaSeconds) {
    // Another engine may have become current since the last frame; handles used during this one
    // must resolve here.
    currentEngine = this;
    // What the frame does to the input follows from what was heard before it.
    InputListener* listener = input_.listener();
    if (listener) listener->frameBegins(realDeltaSeconds);
    const Input::Hearing inFrame = input_.quiet();
    // A long frame (a stall, a breakpoint) never brings more than kMaxFrameTime of real or of game
    // time, whatever the time scale: at most 17 physics steps catch up.
    const double real = std::clamp(realDeltaSeconds, 0.0, GameTime::kMaxFrameTime);
    const double scaled = std::min(real * time_.timeScale, GameTime::kMaxFrameTime);
    time_.unscaledDeltaTime = static_cast<float>(real);
    time_.deltaTime = static_cast<float>(scaled);
    time_.unscaledTime += real;
    time_.time += scaled;
    ++time_.frameCount;

    runPendingStarts();

    time_.accumulator += scaled;
    // Game time is spent in whole steps and the rest carries over: 2.5 steps' worth runs two and
    // leaves half a step. The tolerance lets a step run when rounding has left the sum a hair
    // below its length.
    while (time_.accumulator >= GameTime::kFixedStep - 1e-9) {
        time_.accumulator -= GameTime::kFixedStep;
        time_.fixedTime += GameTime::kFixedStep;
        ++time_.fixedStepCount;
        time_.inFixedStep = true;
        input_.beginStep();
        // Components added in the previous step are started before this one, so they don't miss
        // its onFixedUpdate.
        runPendingStarts();
        pass(kFixed, Component::kFixedPass, "onFixedUpdate", [](Component& c) { c.onFixedUpdate(); });
        for (auto& s : systems_) s->fixedStep(*this);
        time_.inFixedStep = false;
    }

    // Catches what the fixed steps added, and also serves a frame too short for a step.
    runPendingStarts();
    pass(kUpdate, Component::kUpdatePass, "onUpdate", [](Component& c) { c.onUpdate(); });
    // Delayed calls and sequences come after onUpdate and before onLateUpdate, so late updates and
    // drawing see their effects.
    runDelayedCalls();
    runSequences();
    for (auto& s : systems_) s->ikPass(*this);
    pass(kLate, Component::kLatePass, "onLateUpdate", [](Component& c) { c.onLateUpdate(); });
    for (auto& s : systems_) s->draw(*this);
    endOfFrame();
    if (listener) listener->frameEnded();
}

void Engine::animatorIK(GameObject& animated, int layer) {
    if (animated.destroyed_ || !animated.activeInHierarchy_) return;
    // A snapshot: a component added from a callback waits for the next pass.
    std::vector<Component*> snapshot;
    snapshot.reserve(animated.components_.size());
    for (auto& c : animated.components_) snapshot.push_back(c.get());
    for (Component* c : snapshot) {
        if (c->destroyed_ || !c->started_ || !c->enabled_ || !c->owner_->activeInHierarchy_) continue;
        guarded(*c, "onAnimatorIK", [&] { c->onAnimatorIK(layer); });
    }
}

void Engine::drawGizmos() {
    // Walks live_ rather than a pass list, because parked and idle components are missing from
    // those but may still have gizmos to draw.
    const size_t n = live_.size();  // a component added meanwhile waits for the next frame
    for (size_t i = 0; i < n; ++i) {
        Component* c = live_[i];
        if (c->destroyed_ || !c->started_ || !c->enabled_ || !c->owner_->activeInHierarchy_) continue;
        guarded(*c, "onDrawGizmos", [&] { c->onDrawGizmos(); });
    }
}

void Engine::flushDestroyed() {
    // Deferred destruction: onDestroy, then the memory goes and handles read none. onDestroy may
    // destroy more, so this runs until nothing is left.
    while (!pendingDestroyComponents_.empty() || !pendingDestroyObjects_.empty()) {
        // Taking the queue out first lets onDestroy add to a fresh one, which the outer loop
        // handles in its next round.
        auto comps = std::move(pendingDestroyComponents_);
        pendingDestroyComponents_.clear();
        for (Component* c : comps) {
            // A component that was not awakened, for example on an object that stayed inactive,
            // gets no onDestroy.
            if (c->awakened_) guarded(*c, "onDestroy", [&] { c->onDestroy(); });
            GameObject& o = *c->owner_;
            auto it = std::find_if(o.components_.begin(), o.components_.end(),
                                   [&](auto& p) { return p.get() == c; });
            if (it == o.components_.end()) continue;
            freed_.insert(c);
            table_.remove(*c);
            // This deletes the component. freed_ keeps just its address, which compactFreed()
            // compares without following it.
            o.components_.erase(it);
            o.componentsChanged();
        }
        compactFreed();  // before any onDestroy below can look through the lists
        auto objs = std::move(pendingDestroyObjects_);
        pendingDestroyObjects_.clear();
        for (GameObject* o : objs) {
            std::vector<GameObject*> all;
            // The tree is listed before onDestroy runs, and it is this list that is freed below.
            forEachInTree(*o, [&](GameObject& x) { all.push_back(&x); });
            for (GameObject* x : all)
                for (auto& c : x->components_)
                    if (c->awakened_) guarded(*c, "onDestroy", [&] { c->onDestroy(); });
            if (o->parent_) {
                o->parent_->addMarkedBelow(-o->markedBelow_);
                // Only the top object needs unlinking, as everything below it is freed together
                // with it.
                std::erase(o->parent_->children_, o);
            }
            o->parent_ = nullptr;
            for (GameObject* x : all) freeObject(x);
        }
        compactFreed();
    }
}

void Engine::endOfFrame() {
    // Earlier destructions are completed before a scene change, which itself waits until here
    // because it frees objects and so must stay outside the passes.
    flushDestroyed();
    if (scenes_.requested()) {
        std::string error = scenes_.performRequested(*this);
        if (!error.empty()) log_.line(error);
    }
    for (auto& s : systems_) s->frameEnd(*this);
    input_.endFrame();
}

void Engine::replaceScene(std::vector<GameObject*> newRoots) {
    // Everything but the objects kept alive leaves: onDisable and onDestroy, then freed.
    std::vector<GameObject*> old = roots_;
    for (GameObject* r : old)
        if (!r->keepAlive) destroy(r);
    // The old scene's onDestroy calls finish before the new scene's first onAwake, so the two do
    // not overlap.
    flushDestroyed();
    attachRoots(newRoots, nullptr);
}

// ---- calls by name ------------------------------------------------------------------------

Engine::CallResult Engine::call(Component& target, const std::string& operation, const json& argument) {
    CallResult r;
    using Error = CallResult::Error;
    if (!target.type_) {
        r.error = "component has no registered type";
        r.kind = Error::NoType;
        return r;
    }
    const OperationInfo* op = target.type_->operationFor(operation, argument);
    if (!op) {
        // Looked up by name alone to tell a wrong argument from an unknown operation. Neither is
        // logged here; the caller decides what to do with the returned error.
        const OperationInfo* any = target.type_->anyOperation(operation);
        r.error = any ? target.type_->name + "." + operation + " takes " + argumentsName(*any) + ", not " +
                            argumentsName(argument)
                      : target.type_->name + " has no operation " + operation;
        r.kind = any ? Error::WrongArgument : Error::NoOperation;
        return r;
    }
    try {
        // An exception from the operation ends here: it becomes Stopped for a missing reference or
        // Failed for other standard exceptions, and is logged at once.
        r.value = op->invoke(target, argument);
    } catch (const MissingReference& e) {
        r.error = target.type_->name + "." + operation + " stopped: missing reference to a " + e.what();
        r.kind = Error::Stopped;
        log_.line(r.error);
    } catch (const std::exception& e) {
        r.error = target.type_->name + "." + operation + " failed: " + e.what();
        r.kind = Error::Failed;
        log_.line(r.error);
    }
    return r;
}

int Engine::sendMessage(GameObject& object, const std::string& operation, const json& argument,
                        bool requireReceiver) {
    // Receivers are picked before the first call, because an operation may add components to the
    // object. The result counts the receivers, including those whose call failed.
    std::vector<Component*> comps;
    for (auto& c : object.components_)
        if (!c->destroyed_ && c->type_ && c->type_->operationFor(operation, argument))
            comps.push_back(c.get());
    for (Component* c : comps) call(*c, operation, argument);
    if (comps.empty() && requireReceiver)
        log_.line("SendMessage " + operation + " has no receiver on " + object.path());
    return static_cast<int>(comps.size());
}

// ---- delayed calls and sequences ----------------------------------------------------------

void Engine::addInvoke(Component& c, std::string_view op, double delay, double rate) {
    // The due time is in game time, so the time scale stretches or shortens the delay. The running
    // number settles ties between calls due at the same moment.
    invokes_.push_back({Ref<Component>(&c), std::string(op), time_.time + delay, rate, invokeOrder_++});
}

// An empty operation name cancels all of the component's delayed calls; isInvoking() reads an
// empty name the same way.
void Engine::cancelInvoke(const Component& c, std::string_view op) {
    std::erase_if(invokes_, [&](const DelayedCall& d) {
        return d.target.id() == c.id() && (op.empty() || d.operation == op);
    });
}

bool Engine::isInvoking(const Component& c, std::string_view op) const {
    return std::any_of(invokes_.begin(), invokes_.end(), [&](const DelayedCall& d) {
        return d.target.id() == c.id() && (op.empty() || d.operation == op);
    });
}

void Engine::runDelayedCalls() {
    // Due calls in the order they are due (then the order they were made); calls made by a call
    // that runs now wait for the next frame.
    std::vector<DelayedCall> due;
    size_t kept = 0;
    for (size_t i = 0; i < invokes_.size(); ++i) {
        DelayedCall& d = invokes_[i];
        if (!d.target) continue;
        if (time_.time >= d.due) {
            // The copy keeps the due time it is sorted by, before the entry moves on. A repeating
            // call runs at most once per frame: due at 1.0 with rate 0.1 and the time at 1.35, it
            // runs once, is next due at 1.1 and runs again in the next frame.
            due.push_back(d);
            if (d.rate <= 0) continue;
            d.due += d.rate;
        }
        // Surviving entries slide forward over dropped ones, and the test avoids moving an entry
        // onto itself.
        if (kept != i) invokes_[kept] = std::move(d);
        ++kept;
    }
    invokes_.resize(kept);
    std::stable_sort(due.begin(), due.end(), [](const DelayedCall& a, const DelayedCall& b) {
        return a.due != b.due ? a.due < b.due : a.order < b.order;
    });
    // Runs from the separate list, so operations may add or cancel delayed calls while it is
    // walked.
    for (const DelayedCall& d : due) {
        Component* c = d.target.get();
        if (!c || c->destroyed_) continue;
        CallResult r = call(*c, d.operation);
        // Exceptions were already logged by call(), but an unknown operation was not. Reporting it
        // this way logs it once per component, even for a repeating call.
        if (r.kind == CallResult::Error::NoOperation) reportFailure(*c, "invoke", r.error);
    }
}

// An owner is listed once however many sequences it runs; runSequences() goes through them all in
// the owner's turn.
void Engine::sequenceStarted(Component& c) {
    Ref<Component> ref(&c);
    if (std::find(sequenceOwners_.begin(), sequenceOwners_.end(), ref) == sequenceOwners_.end())
        sequenceOwners_.push_back(ref);
}

void Engine::runSequences() {
    const size_t n = sequenceOwners_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = sequenceOwners_[i].get();
        if (!c || c->destroyed_) continue;
        // Sequences started while this owner's turn runs wait for the next frame.
        const size_t count = c->sequences_.size();
        // The count fixed above keeps out new sequences, and the second test covers a list that
        // became shorter during a step.
        for (size_t k = 0; k < count && k < c->sequences_.size(); ++k) {
            Sequence& seq = c->sequences_[k].sequence;
            if (seq.done() || !seq.ready(time_.time, time_.frameCount)) continue;
            // Marks the sequence being resumed. A coroutine may be destroyed only while suspended,
            // so one that stops itself is flagged by stopRequested and reset after resume() has
            // returned.
            c->resuming_ = &seq;
            seq.resume();
            c->resuming_ = nullptr;
            // The step may have stopped its own sequence (or all of them); the frame goes now.
            for (auto& s : c->sequences_)
                if (s.stopRequested) s.sequence.reset();
        }
        // Finished entries go after the loop, since erasing inside it would shift the ones still
        // to be visited.
        std::erase_if(c->sequences_, [](const Component::RunningSequence& s) { return s.sequence.done(); });
    }
    std::erase_if(sequenceOwners_, [](const Ref<Component>& r) {
        Component* c = r.get();
        return !c || c->sequences_.empty();
    });
}

json Engine::describeSequences() const {
    json out = json::array();
    for (const Ref<Component>& r : sequenceOwners_) {
        Component* c = r.get();
        if (!c) continue;
        for (const auto& s : c->sequences_) {
            if (s.sequence.done()) continue;
            const SequenceWait& w = s.sequence.wait();
            json waits;
            switch (w.kind) {
                case WaitKind::None:
                    waits = "nothing";
                    break;
                case WaitKind::Seconds:
                    // Remaining game time, held at 0 when the wait is over but the sequence has
                    // not resumed yet: waiting until 11.5 at time 10 gives {"seconds": 1.5}, and
                    // at time 12 it gives 0.
                    waits = {{"seconds", std::max(0.0, w.until - time_.time)}};
                    break;
                case WaitKind::Frame:
                    waits = "next frame";
                    break;
                case WaitKind::Until:
                    waits = "condition";
                    break;
            }
            out.push_back({{"object", c->owner_->path()},
                           {"component", c->type_ ? c->type_->name : "?"},
                           {"name", s.name},
                           {"waits", waits}});
        }
    }
    return out;
}

}  // namespace binrun
