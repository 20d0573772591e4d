#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/anim/animator.h"
#include "platform/core/engine_system.h"
#include "platform/core/sequence.h"
#include "support/test_world.h"

using namespace binrun;
using binrun::test::TestWorld;

namespace {

std::vector<std::string>* journal = nullptr;  // the test's record of callbacks

struct Recorder : Component {
    std::string label = "r";
    int updates = 0;
    void note(const char* what) {
        if (journal) journal->push_back(label + "." + what);
    }
    void onAwake() override { note("awake"); }
    void onEnable() override { note("enable"); }
    void onStart() override { note("start"); }
    void onFixedUpdate() override { note("fixed"); }
    void onUpdate() override {
        ++updates;
        note("update");
    }
    void onAnimatorIK(int layer) override { note(layer == 0 ? "ik" : "ik?"); }
    void onLateUpdate() override { note("late"); }
    void onDisable() override { note("disable"); }
    void onDestroy() override { note("destroy"); }
    void ping() { note("ping"); }
    static void reflect(Reflect<Recorder>& r) {
        r.field("label", &Recorder::label);
        r.op("ping", &Recorder::ping);
    }
};

// Notes every pass of a frame docs/frame.md lists for a component: the Recorder's callbacks, a
// delayed call, a step sequence's step after a frame's wait, the IK pass (it stands on an animated
// object), and its end when the object is destroyed.
struct FullRecorder : Recorder {
    Sequence steps() {
        co_await nextFrame();
        note("sequence");
    }
    void onLateUpdate() override {
        Recorder::onLateUpdate();
        if (destroyInLate) engine().destroy(&gameObject());
    }
    bool destroyInLate = false;
    void delayed() { note("ping"); }
    static void reflect(Reflect<FullRecorder>& r) {
        r.op("ping", &FullRecorder::delayed);
        r.op("steps", &FullRecorder::steps);
    }
};

// The systems' steps of a frame, in the same journal.
struct RecordingSystem : EngineSystem {
    void fixedStep(Engine&) override { note("system.fixedStep"); }
    void ikPass(Engine&) override { note("system.ikPass"); }
    void draw(Engine&) override { note("system.draw"); }
    void frameEnd(Engine&) override { note("system.frameEnd"); }
    static void note(const char* what) {
        if (journal) journal->push_back(what);
    }
};

void registerTypes(Registry& r) {
    r.add<Recorder>("Recorder");
    r.add<FullRecorder>("FullRecorder");
}

struct LifecycleTest : ::testing::Test {
    void SetUp() override { journal = &log; }
    void TearDown() override { journal = nullptr; }
    std::vector<std::string> log;
    TestWorld world{registerTypes};
};

TEST_F(LifecycleTest, FrameRunsCallbacksInDocumentedOrder) {
    GameObject* o = world.engine->createObject("A");
    o->addComponent<Recorder>();
    EXPECT_EQ(log, (std::vector<std::string>{"r.awake", "r.enable"}));
    log.clear();
    // 1/60 s per frame: the second frame carries the first 0.02 s physics step.
    world.frames(2);
    EXPECT_EQ(log,
              (std::vector<std::string>{"r.start", "r.update", "r.late", "r.fixed", "r.update", "r.late"}));
}

// Every pass of docs/frame.md in one frame: start, the physics step (fixed updates, then the systems'
// step), update, due delayed calls, step sequences, the IK pass (systems, then components), late
// update, drawing, deferred destruction, the systems' end of frame.
TEST_F(LifecycleTest, EveryPassOfTheFrameInTheOrderOfFrameMd) {
    world.engine->addSystem(std::make_unique<RecordingSystem>());
    GameObject* o = world.engine->createObject("A");
    o->addComponent<Animator>();
    auto* r = o->addComponent<FullRecorder>();
    world.frames(1);                  // start, and the accumulator fills to just short of a step
    world.engine->call(*r, "steps");  // waits for the next frame
    r->invoke("ping", 0.0f);
    r->destroyInLate = true;
    log.clear();
    world.frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"r.fixed", "system.fixedStep", "r.update", "r.ping",
                                             "r.sequence", "system.ikPass", "r.ik", "r.late", "r.disable",
                                             "system.draw", "r.destroy", "system.frameEnd"}));
}

// The IK pass: after the update, the delayed calls and the step sequences, before the late update;
// only on the components of an animated object, once a frame, between its animation step and its
// IK solve.
TEST_F(LifecycleTest, IKPassComesAfterAnimationStepOnAnimatedObjectsOnly) {
    struct Looker : Recorder {
        glm::quat spineInIK{1, 0, 0, 0};
        void onAnimatorIK(int layer) override {
            Recorder::onAnimatorIK(layer);
            spineInIK = gameObject().findChild("Hips/Spine")->localRotation();
            auto* animator = getComponent<Animator>();
            animator->setLookAtWeight(1);
            animator->setLookAtPosition(gameObject().position() + glm::vec3(10, 1.6f, 0));  // to the right
        }
    };
    GameObject* a = world.engine->createObject("Walker");
    GameObject* hips = world.engine->createObject("Hips", a);
    GameObject* spine = world.engine->createObject("Spine", hips);
    world.engine->createObject("Head", spine)->setLocalPosition({0, 0.5f, 0});
    a->addComponent<Animator>();
    auto* looker = a->addComponent<Looker>();
    looker->label = "a";
    auto* other = world.engine->createObject("B")->addComponent<Recorder>();
    other->label = "b";
    world.frames(1);
    log.clear();
    other->invoke("ping", 0.0f);
    world.frames(1);
    std::erase_if(log, [](const std::string& l) { return l.ends_with(".fixed"); });
    EXPECT_EQ(log, (std::vector<std::string>{"a.update", "b.update", "b.ping", "a.ik", "a.late", "b.late"}));
    EXPECT_NE(looker->spineInIK, glm::quat(1, 0, 0, 0));  // posed by the animation step first
    // The solve ran after the callback: the head turned to the right.
    EXPECT_GT(a->findChild("Hips/Spine/Head")->forward().x, 0.5f);
}

TEST_F(LifecycleTest, LateActivationCreatesThenAndStartsBeforeFirstUpdate) {
    GameObject* parent = world.engine->createObject("P");
    GameObject* child = world.engine->createObject("C", parent);
    parent->setActive(false);
    auto* r = child->addComponent<Recorder>();
    EXPECT_TRUE(log.empty());
    world.frames(1);
    EXPECT_EQ(r->updates, 0);
    parent->setActive(true);
    EXPECT_EQ(log, (std::vector<std::string>{"r.awake", "r.enable"}));
    world.frames(1);
    EXPECT_EQ(r->updates, 1);
    parent->setActive(false);
    EXPECT_EQ(log.back(), "r.disable");
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_TRUE(child->activeSelf());
}

TEST_F(LifecycleTest, DestroyIsDeferredAndHandlesReadNone) {
    GameObject* o = world.engine->createObject("A");
    world.engine->createObject("Child", o)->addComponent<Recorder>()->label = "child";
    ObjectRef ref(o);
    Ref<Recorder> childRef(o->child(0)->getComponent<Recorder>());
    world.frames(1);
    log.clear();
    world.engine->destroy(o);
    EXPECT_TRUE(ref);  // still there until the end of the frame
    EXPECT_EQ(log, (std::vector<std::string>{"child.disable"}));
    world.frames(1);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(childRef);
    EXPECT_EQ(log, (std::vector<std::string>{"child.disable", "child.destroy"}));
    EXPECT_THROW(childRef->ping(), MissingReference);
}

TEST_F(LifecycleTest, DestroyedDuringPassIsSkippedAtOnce) {
    struct Killer : Component {
        Ref<Component> victim;
        void onUpdate() override { engine().destroy(victim.get()); }
    };
    GameObject* a = world.engine->createObject("A");
    GameObject* b = world.engine->createObject("B");
    auto* k = a->addComponent<Killer>();
    auto* r = b->addComponent<Recorder>();
    k->victim = r;
    log.clear();
    world.frames(1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "r.update"), 0);
    EXPECT_EQ(std::count(log.begin(), log.end(), "r.destroy"), 1);
}

// Switched-off components leave the passes until they are on again, and come back in their old
// place: one switched on during a pass by a component before it runs in that same pass, one
// switched on by a component after it waits for the next.
TEST_F(LifecycleTest, SwitchedOffComponentsComeBackInTheirPlace) {
    struct Switcher : Recorder {
        std::vector<GameObject*> wake;
        void onUpdate() override {
            Recorder::onUpdate();
            for (GameObject* o : wake) o->setActive(true);
            wake.clear();
        }
    };
    std::vector<Recorder*> r;
    std::vector<GameObject*> o;
    for (const char* label : {"a", "b", "c", "d"}) {
        o.push_back(world.engine->createObject(label));
        auto* rec = label == std::string("c") ? o.back()->addComponent<Switcher>()
                                              : o.back()->addComponent<Recorder>();
        rec->label = label;
        r.push_back(rec);
    }
    world.frames(2);
    o[0]->setActive(false);
    o[3]->setActive(false);
    r[1]->setEnabled(false);
    world.frames(3);  // a, b and d parked out of every pass
    log.clear();
    auto* switcher = static_cast<Switcher*>(r[2]);
    switcher->wake = {o[0], o[3]};  // a comes before c, d after it
    world.frames(1);
    std::erase_if(log, [](const std::string& l) { return l.ends_with(".fixed"); });
    EXPECT_EQ(log, (std::vector<std::string>{"c.update", "a.enable", "d.enable", "d.update", "a.late",
                                             "c.late", "d.late"}))
        << "a's update was passed already; its late update and d's update come in their order";
    log.clear();
    r[1]->setEnabled(true);
    world.frames(1);
    std::erase_if(log, [](const std::string& l) { return l.ends_with(".fixed"); });
    EXPECT_EQ(log, (std::vector<std::string>{"b.enable", "a.update", "b.update", "c.update", "d.update",
                                             "a.late", "b.late", "c.late", "d.late"}));
}

TEST_F(LifecycleTest, HandleFromEarlierEngineReadsNone) {
    Ref<Recorder> stale;
    {
        TestWorld other{registerTypes};
        stale = other.engine->createObject("X")->addComponent<Recorder>();
        EXPECT_TRUE(stale);
    }
    world.engine->createObject("Y")->addComponent<Recorder>();
    EXPECT_FALSE(stale);
}

TEST_F(LifecycleTest, MissingReferenceStopsOnlyThatCallback) {
    struct Broken : Component {
        ObjectRef target;
        int after = 0;
        void onUpdate() override {
            target->setActive(false);  // required reference not set in the scene
            ++after;
        }
    };
    auto* b = world.engine->createObject("B")->addComponent<Broken>();
    auto* r = world.engine->createObject("R")->addComponent<Recorder>();
    world.frames(3);
    EXPECT_EQ(b->after, 0);
    EXPECT_EQ(r->updates, 3);
    int lines = 0;
    for (auto& l : world.log.lines()) lines += l.find("missing reference") != std::string::npos;
    EXPECT_EQ(lines, 1);  // logged once, not every frame
}

TEST_F(LifecycleTest, FindSeesActiveObjectsOnly) {
    GameObject* a = world.engine->createObject("Bin");
    a->tag = "dustbin";
    GameObject* b = world.engine->createObject("Bin2");
    b->tag = "dustbin";
    b->setActive(false);
    EXPECT_EQ(world.engine->findAllWithTag("dustbin").size(), 1u);
    EXPECT_EQ(world.engine->find("Bin2"), nullptr);
    EXPECT_EQ(world.engine->findByPath("/Bin2"), b);
    EXPECT_EQ(world.engine->findWithTag("Dustbin"), nullptr);  // tags are case-sensitive

    // The answer is kept from call to call, and given up as soon as the object found no longer qualifies.
    EXPECT_EQ(world.engine->findWithTag("dustbin"), a);
    a->setActive(false);
    EXPECT_EQ(world.engine->findWithTag("dustbin"), nullptr);
    b->setActive(true);
    EXPECT_EQ(world.engine->findWithTag("dustbin"), b);
    a->setActive(true);
    EXPECT_EQ(world.engine->findWithTag("dustbin"), a) << "the first in creation order";
    a->tag = "Untagged";
    EXPECT_EQ(world.engine->findWithTag("dustbin"), b) << "given another tag";
    world.engine->destroy(b);
    EXPECT_EQ(world.engine->findWithTag("dustbin"), nullptr) << "destroyed";
    GameObject* c = world.engine->createObject("Bin3");
    c->tag = "dustbin";
    EXPECT_EQ(world.engine->findWithTag("dustbin"), c) << "made since, with no component";
}

TEST_F(LifecycleTest, InstantiateCopiesChildrenAndComponents) {
    GameObject* a = world.engine->createObject("A");
    a->addComponent<Recorder>()->label = "orig";
    world.engine->createObject("Kid", a)->tag = "t";
    log.clear();
    GameObject* copy = world.engine->instantiate(*a);
    ASSERT_EQ(copy->childCount(), 1u);
    EXPECT_EQ(copy->child(0)->tag, "t");
    auto* r = copy->getComponent<Recorder>();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->label, "orig");
    EXPECT_NE(r, a->getComponent<Recorder>());
    EXPECT_EQ(log, (std::vector<std::string>{"orig.awake", "orig.enable"}));
}

// getComponent keeps its answers between calls: they must follow every change of the object's
// components (one added, one destroyed and still listed until the frame ends, one freed), and a
// "none" answer must not outlive the component that comes later.
TEST_F(LifecycleTest, GetComponentFollowsTheComponentsAsTheyChange) {
    GameObject* o = world.engine->createObject("O");
    auto* a = o->addComponent<Recorder>();
    EXPECT_EQ(o->getComponent<Recorder>(), a);
    EXPECT_EQ(o->getComponent<Component>(), a);
    EXPECT_EQ(o->getComponent<FullRecorder>(), nullptr);
    auto* b = o->addComponent<FullRecorder>();
    EXPECT_EQ(o->getComponent<FullRecorder>(), b);
    EXPECT_EQ(o->getComponent<Recorder>(), a);  // the first one of the type still
    world.engine->destroy(a);
    EXPECT_EQ(o->getComponent<Recorder>(), b);  // at once, while a waits for the end of the frame
    EXPECT_EQ(o->getComponent<Component>(), b);
    world.frames();
    EXPECT_EQ(o->getComponent<Recorder>(), b);
    world.engine->destroy(b);
    world.frames();
    EXPECT_EQ(o->getComponent<Recorder>(), nullptr);
    EXPECT_EQ(o->getComponent<FullRecorder>(), nullptr);
    auto* c = o->addComponent<Recorder>();
    EXPECT_EQ(o->getComponent<Recorder>(), c);
    EXPECT_EQ(o->getComponent<FullRecorder>(), nullptr);
    EXPECT_EQ(world.engine->instantiate(*o)->getComponent<Recorder>()->label, "r");
}

}  // namespace
