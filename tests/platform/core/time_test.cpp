/*
 * Drives the engine through TestWorld in frames of 1/60 s and checks when fixed updates, delayed
 * calls, sequences and messages run. Counter and Steps record what reached them, and register
 * their methods under the text names that invoke and sendMessage use. The timing tests change the
 * time scale to show that delays and waits count game time, not real time. The sequence tests walk
 * through Steps::run one suspension at a time.
 */
#include <gtest/gtest.h>

#include "support/test_world.h"

using namespace binrun;
using binrun::test::TestWorld;

namespace {

struct Counter : Component {
    int fixed = 0, calls = 0, repeats = 0;
    void onFixedUpdate() override { ++fixed; }
    void tick() { ++calls; }
    void rep() { ++repeats; }
    static void reflect(Reflect<Counter>& r) {
        r.op("tick", &Counter::tick);
        r.op("rep", &Counter::rep);
    }
};

struct Steps : Component {
    std::vector<std::string> done;
    bool flag = false;
    Sequence run() {
        done.push_back("first");
        co_await wait(1.0f);
        done.push_back("after 1 s");
        co_await nextFrame();
        done.push_back("next frame");
        // As a local of the coroutine this lives in its frame, so it is still there while the
        // sequence is suspended.
        auto ready = [this] { return flag; };
        co_await until(ready);
        done.push_back("flag");
    }
    static void reflect(Reflect<Steps>& r) { r.op("run", &Steps::run); }
};

void registerTypes(Registry& r) {
    r.add<Counter>("Counter");
    r.add<Steps>("Steps");
}

TEST(GameTimeTest, FixedStepsComeFromScaledAccumulator) {
    TestWorld w{registerTypes};
    auto* c = w.engine->createObject("C")->addComponent<Counter>();
    w.frames(60);  // one second of 1/60 s frames
    // 50 steps in one second means a fixed step of 0.02 s; at half scale the next second adds 25.
    EXPECT_EQ(c->fixed, 50);
    w.engine->setTimeScale(0.5f);
    w.frames(60);
    EXPECT_EQ(c->fixed, 75);
    // A long hitch is clamped to 0.333 s of real time before scaling.
    w.engine->setTimeScale(1.0f);
    w.engine->frame(5.0);
    EXPECT_NEAR(w.engine->time().deltaTime, 0.333f, 1e-6);
    // 0.333 / 0.02 = 16.65, so 16 steps run and about 0.013 s stays in the accumulator.
    EXPECT_EQ(c->fixed, 75 + 16);
    // Sped up, a frame still brings at most 0.333 s of game time.
    w.engine->setTimeScale(10.0f);
    w.engine->frame(0.2);
    EXPECT_NEAR(w.engine->time().deltaTime, 0.333f, 1e-6);
    EXPECT_NEAR(w.engine->time().unscaledDeltaTime, 0.2f, 1e-6);
    // 0.2 s at scale 10 would be 2 s, cut to 0.333; with the 0.013 s left over that is 0.346 /
    // 0.02, so 17 steps at most.
    EXPECT_LE(c->fixed, 75 + 16 + 17);
}

TEST(GameTimeTest, DelayedCallsRunInGameTimeAndCancel) {
    TestWorld w{registerTypes};
    auto* c = w.engine->createObject("C")->addComponent<Counter>();
    c->invoke("tick", 0.5f);
    c->invokeRepeating("rep", 0.1f, 0.1f);
    w.seconds(0.45);
    EXPECT_EQ(c->calls, 0);
    w.seconds(0.1);
    EXPECT_EQ(c->calls, 1);
    // Due at 0.1, 0.2, 0.3, 0.4 and 0.5 s; asking for 4 leaves room for frame rounding.
    EXPECT_GE(c->repeats, 4);
    c->cancelInvoke("rep");
    const int before = c->repeats;
    w.seconds(1);
    EXPECT_EQ(c->repeats, before);
}

TEST(GameTimeTest, DelayedCallsAndSequencesCrawlUnderTinyTimeScale) {
    TestWorld w{registerTypes};
    auto* c = w.engine->createObject("C")->addComponent<Counter>();
    auto* s = w.engine->createObject("S")->addComponent<Steps>();
    c->invoke("tick", 0.001f);
    s->startSequence("run", s->run());
    w.engine->setTimeScale(0.0001f);
    w.frames(300);  // 5 s real = 0.0005 s of game time
    EXPECT_EQ(c->calls, 0);
    EXPECT_EQ(s->done.size(), 1u);
    // 700 frames are 11.67 s real, or 0.00117 s of game time: enough for the call, far short of
    // the sequence's 1 s wait.
    w.frames(400);  // past 0.001 s of game time
    EXPECT_EQ(c->calls, 1);
    EXPECT_EQ(s->done.size(), 1u);
}

TEST(GameTimeTest, DelayedCallSurvivesDeactivationAndDiesWithComponent) {
    TestWorld w{registerTypes};
    GameObject* o = w.engine->createObject("C");
    auto* c = o->addComponent<Counter>();
    c->invoke("tick", 0.1f);
    o->setActive(false);
    w.seconds(0.2);
    EXPECT_EQ(c->calls, 1);
    c->invoke("tick", 0.1f);
    w.engine->destroy(o);
    w.seconds(0.2);  // no crash, nothing runs
    // The component goes with its object, so c must not be read here; the object count is checked
    // instead.
    EXPECT_EQ(w.engine->allObjects().size(), 0u);
}

TEST(SequenceTest, StepsWaitAndEndWithTheirObject) {
    TestWorld w{registerTypes};
    GameObject* o = w.engine->createObject("S");
    auto* s = o->addComponent<Steps>();
    s->startSequence("run", s->run());
    EXPECT_EQ(s->done, (std::vector<std::string>{"first"}));  // first step runs inside the start
    w.seconds(0.98);
    EXPECT_EQ(s->done.size(), 1u);
    while (s->done.size() < 2) w.frames(1);
    EXPECT_GE(w.engine->time().time, 1.0);
    w.frames(1);
    EXPECT_EQ(s->done.size(), 3u);
    w.frames(3);
    EXPECT_EQ(s->done.size(), 3u);
    s->flag = true;
    w.frames(1);
    EXPECT_EQ(s->done.size(), 4u);
    EXPECT_FALSE(s->isRunning("run"));

    s->done.clear();
    s->startSequence("run", s->run());
    // A delayed call outlives deactivation, but a sequence does not, and reactivating the object
    // does not resume it.
    o->setActive(false);  // deactivation ends it
    o->setActive(true);
    w.seconds(2);
    EXPECT_EQ(s->done, (std::vector<std::string>{"first"}));
}

TEST(SequenceTest, MessageStartsSequenceAndStopByName) {
    TestWorld w{registerTypes};
    GameObject* o = w.engine->createObject("S");
    auto* s = o->addComponent<Steps>();
    // The sequence that the op returns is started under the op's name, so isRunning and
    // stopSequence find it as "run".
    EXPECT_EQ(w.engine->sendMessage(*o, "run"), 1);
    EXPECT_TRUE(s->isRunning("run"));
    s->stopSequence("run");
    EXPECT_FALSE(s->isRunning("run"));
    w.seconds(2);
    EXPECT_EQ(s->done.size(), 1u);
}

TEST(MessageTest, RequiredReceiverMissingWritesOneLine) {
    TestWorld w{registerTypes};
    GameObject* o = w.engine->createObject("Camera");
    // The last argument says whether a receiver is required: the result is 0 either way, and only
    // the log differs.
    EXPECT_EQ(w.engine->sendMessage(*o, "GP_over", nullptr, false), 0);
    EXPECT_TRUE(w.log.lines().empty());
    EXPECT_EQ(w.engine->sendMessage(*o, "LevelPassed", nullptr, true), 0);
    EXPECT_EQ(w.log.lines().size(), 1u);
}

}  // namespace
