// The task feedback in a small scene (fixtures/task_feedback_scene.json): the two task effects, the
// task sound, the baby's three sources, a dialogue bar and dialogue groups for levels 1 to 8.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "app/component_registry.h"
#include "effects/moduleAfterEffects.h"
#include "effects/soundManager.h"
#include "level_run/feedback_bar.h"
#include "platform/audio/audio_host.h"
#include "platform/render/particle_system.h"
#include "progress/playerPrefz.h"
#include "progress/statics_.h"
#include "support/test_world.h"

using namespace binrun;
using binrun::test::TestWorld;

namespace {

// Loads the fixture scene at a chosen level, asks for task effects, sounds and dialogue steps, and
// reads back the objects, voices and counters. Feedback stores the level before loading and then
// runs one frame, so start code finds it; the tests reach the two components through their static
// instance pointers. Sounds and dialogue need the world to be stepped before their results show. A
// dialogue step also waits for statics_::GAMEPLAY_STARTED, which the tests set by hand, and adds
// one to dIndex when its delay is over.
std::string fixture() {
    // The path starts at the source directory, so the working directory does not matter. A file
    // that cannot be opened gives an empty string.
    std::ifstream in(std::string(BINRUN_SOURCE_DIR) + "/tests/effects/fixtures/task_feedback_scene.json");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void registerTypes(Registry& r) {
    registerPlatformTypes(r);
    registerProgressTypes(r);
    registerEffectTypes(r);
}

// One gameplay scene holding only the task feedback, at a stored level.
struct Feedback {
    explicit Feedback(int level, const std::string& extraObject = "") {
        world.engine->addSystem(std::make_unique<AudioHost>());
        // Must come before the load and the first frame, since the dialogue group and the baby's
        // sounds are chosen by level at the start.
        playerPrefz::setCurrentLevel(1, level);
        std::string scene = fixture();
        // Puts the object in front of the last closing bracket, so [A] becomes [A,B]. The fixture
        // must therefore end with its object list, and that list must not be empty.
        if (!extraObject.empty()) scene.insert(scene.rfind(']'), "," + extraObject);
        // EXPECT and not ASSERT, because a constructor cannot use the ASSERT macros: they return
        // from the function.
        EXPECT_EQ(world.loadScene(scene), "");
        world.frames(1);  // starts
    }
    moduleAfterEffects& fx() const { return *moduleAfterEffects::instance; }
    soundManager& sm() const { return *soundManager::instance; }
    GameObject* at(const std::string& path) const { return world.engine->findByPath(path); }
    bool barShown() const { return at("/Bar")->activeSelf(); }
    // Voices now playing of that clip.
    int voices(const std::string& clip) const {
        int n = 0;
        // The comparison adds 1 for each voice of the clip, so two overlapping plays count as 2.
        for (const auto& v : world.engine->system<AudioHost>()->audio().snapshot()) n += v.clip == clip;
        return n;
    }
    bool playing(const Ref<AudioSource>& s) const { return s->isPlaying(); }
    int logged(const std::string& part) const {
        int n = 0;
        // Counts lines and not matches: a line holding the text twice still adds 1.
        for (const auto& l : world.log.lines()) n += l.find(part) != std::string::npos;
        return n;
    }

    // Mutable so that the const helpers, and functions given a const Feedback such as baby, can
    // use the world.
    mutable TestWorld world{registerTypes};
};

TEST(TaskFeedback, EffectIsMovedAndRestartedNotCopied) {
    Feedback f(1);
    const size_t objects = f.world.engine->allObjects().size();
    GameObject* full = f.at("/Feedback/TaskFull");
    // A reference, so the checks after the second call see the restarted burst and not a copy of
    // the first.
    const auto& burst = full->getComponent<ParticleSystem>()->effect();

    f.fx().playTaskComplete({5, 1, 2});
    EXPECT_EQ(f.fx().tempP.get(), full);
    EXPECT_EQ(full->position(), glm::vec3(5, 1, 2));
    // The particles are there as soon as the call returns, with no frame between. The ASSERT also
    // guards the read of particle 0 below.
    ASSERT_EQ(burst.particles().size(), 20u);
    f.world.seconds(0.3);  // the burst flies and ages in game time
    // After 0.3 s the age should be near 0.3; 0.25 leaves room for a few frames.
    EXPECT_GT(burst.particles()[0].age, 0.25f);

    f.fx().playTaskComplete({-3, 0, 7});  // the same entry again: moved and restarted
    EXPECT_EQ(f.world.engine->allObjects().size(), objects);
    EXPECT_EQ(full->position(), glm::vec3(-3, 0, 7));
    ASSERT_EQ(burst.particles().size(), 20u);
    // Every particle must be new and at the new place: one left from the first burst would have an
    // age above 0.
    for (const Particle& p : burst.particles()) {
        EXPECT_EQ(p.age, 0.0f);
        EXPECT_EQ(p.position, glm::vec3(-3, 0, 7));
    }

    f.fx().playTaskCompleteSmall({1, 1, 1});
    EXPECT_EQ(f.fx().tempP.get(), f.at("/Feedback/TaskSmall"));
    EXPECT_TRUE(f.at("/Feedback/TaskSmall")->getComponent<ParticleSystem>()->isPlaying());
}

TEST(TaskFeedback, EffectIndexOutsideTheListDoesNothing) {
    Feedback f(1);
    // Index 1 is the small effect, the last in the list, so 2 and -1 are the nearest values
    // outside it on either side.
    f.fx().playTaskCompleteByIndex({0, 0, 0}, 2);
    f.fx().playTaskCompleteByIndex({0, 0, 0}, -1);
    f.world.frames(1);
    EXPECT_FALSE(f.fx().tempP);
    // A refused index must not play the sound either, or the player would hear a task completed
    // with nothing to see.
    EXPECT_EQ(f.voices("task_complete"), 0);
    EXPECT_EQ(f.logged("no task effect"), 2);
    // The form a scene event list binds: an object's position and an index.
    f.world.engine->call(f.fx(), "playTaskCompleteByIndex", json::array({"/Feedback/DialogueGroups", 1}));
    EXPECT_EQ(f.fx().tempP.get(), f.at("/Feedback/TaskSmall"));
}

TEST(TaskFeedback, TaskSoundNeverOverlapsItself) {
    Feedback f(1);
    f.fx().playTaskComplete({0, 0, 0});
    f.world.frames(3);
    f.fx().playTaskCompleteSmall({0, 0, 0});  // within the sound's length: dropped, not queued
    f.sm().playTaskCompSound();
    f.world.frames(1);
    // Three requests were made, two through effects and one directly, and all of them share the
    // one voice.
    EXPECT_EQ(f.voices("task_complete"), 1);
    // A queued repeat would have started at 0.9 s and would still be heard now, so silence shows
    // that the requests were dropped.
    f.world.seconds(1.0);  // the clip (0.9 s) is over and nothing followed it
    EXPECT_EQ(f.voices("task_complete"), 0);
    f.sm().playTaskCompSound();
    f.world.frames(1);
    EXPECT_EQ(f.voices("task_complete"), 1);
}

TEST(TaskFeedback, BarIgnoresTheHudUntilTheFirstDialogue) {
    Feedback f(1);
    f.fx().hideFB(true);
    level_run::setFeedbackBarShown(true);  // the HUD's own path, by name
    f.world.frames(1);
    EXPECT_FALSE(f.barShown());
    // xOnce is set by showDial, which has not been called yet.
    EXPECT_FALSE(f.fx().xOnce);

    statics_::GAMEPLAY_STARTED = true;
    f.fx().showDial(3);
    f.world.frames(2);
    // Two frames are far less than the 3 s given to showDial: the bar appears at the start of the
    // delay, not at its end.
    EXPECT_TRUE(f.barShown());
    level_run::setFeedbackBarShown(false);  // paused
    // Once a dialogue has been shown, the HUD's call takes effect at once, without a frame.
    EXPECT_FALSE(f.barShown());
    level_run::setFeedbackBarShown(true);  // resumed
    EXPECT_TRUE(f.barShown());
}

TEST(TaskFeedback, DialogueWaitsForTheObjectiveAndAdvancesAfterItsDelay) {
    Feedback f(1);
    f.fx().showDial(3);  // while the objective panel is still up
    EXPECT_TRUE(f.fx().xOnce);
    // Longer than the 3 s delay, so an index still at 0 shows that the delay does not run while
    // the objective is up.
    f.world.seconds(5);
    EXPECT_FALSE(f.barShown());
    EXPECT_EQ(f.fx().dIndex, 0);

    statics_::GAMEPLAY_STARTED = true;  // the player confirms the objective
    f.world.frames(1);
    EXPECT_TRUE(f.barShown());
    EXPECT_EQ(f.at("/Bar/Line")->getComponent<Text>()->text, "");
    EXPECT_EQ(f.at("/Bar/Hint")->getComponent<Text>()->text, "Keep looking!");
    // With the frame above this is about 2.92 s, just short of the 3 s delay; the next 0.2 s
    // passes it.
    f.world.seconds(2.9);
    EXPECT_EQ(f.fx().dIndex, 0);
    f.world.seconds(0.2);
    EXPECT_EQ(f.fx().dIndex, 1);
    EXPECT_TRUE(f.barShown());  // stays up until the HUD hides it

    // Two requests close together are two steps.
    f.fx().showDial(1);
    f.fx().showDial(1);
    // Enough for two delays of 1 s running side by side, but not for one after the other, which
    // would need 2 s. The index goes from 1 to 3.
    f.world.seconds(1.5);
    EXPECT_EQ(f.fx().dIndex, 3);
}

TEST(TaskFeedback, LevelWithoutDialogueGroupShowsNoBar) {
    Feedback f(9, R"({"name": "Point", "tag": "assignC"})");
    // Logged once, when the scene starts, before any dialogue is asked for.
    EXPECT_EQ(f.logged("parentSimpleDialouges has 8 dialogue groups, none for level 9"), 1);
    statics_::GAMEPLAY_STARTED = true;
    f.fx().showDial(1);
    // Twice the delay, so a step that was wrongly begun would have moved the index by now.
    f.world.seconds(2);
    EXPECT_FALSE(f.barShown());
    EXPECT_EQ(f.fx().dIndex, 0);
}

// After each dialogue step of the level: contented loop, extra-sound cycle, crying.
struct BabyState {
    bool happy, cycle, cry;
    // Lets one EXPECT_EQ compare the three flags together.
    bool operator==(const BabyState&) const = default;
};

BabyState baby(const Feedback& f) {
    // The cycle is asked for by its running state, because the extra sound itself is silent for
    // much of each cycle.
    return {f.playing(f.sm().babyHappy1), f.sm().isRunning("happy2"), f.playing(f.sm().babyCry)};
}

TEST(TaskFeedback, BabyCuesOfLevelSevenAndEight) {
    const BabyState contented{true, true, false}, crying{false, false, true};
    struct Case {
        int level;
        std::vector<BabyState> afterStep;  // steps 1 to 5
    };
    // Level 7 cries in steps 3 and 4 and is contented again in step 5, level 8 stays contented
    // throughout, and level 1 has no baby sounds.
    const Case cases[] = {
        {7, {contented, contented, crying, crying, contented}},
        {8, {contented, contented, contented, contented, contented}},
        {1,
         {{false, false, false},
          {false, false, false},
          {false, false, false},
          {false, false, false},
          {false, false, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        Feedback f(c.level);
        statics_::GAMEPLAY_STARTED = true;
        // On levels 7 and 8 the contented sounds play from the start, before the first step.
        EXPECT_EQ(baby(f), (c.level == 1 ? BabyState{false, false, false} : contented));
        for (int step = 0; step < 5; ++step) {
            SCOPED_TRACE("step " + std::to_string(step + 1));
            f.fx().showDial(1);
            f.world.frames(1);
            // The cue changes when a step begins, one frame after the request, while dIndex still
            // equals step.
            EXPECT_EQ(baby(f), c.afterStep[static_cast<size_t>(step)]);
            f.world.seconds(1.1);  // the step completes: dIndex + 1
            EXPECT_EQ(f.fx().dIndex, step + 1);
        }
    }
}

TEST(TaskFeedback, ContentedCycleAddsTheExtraSoundEveryFewSeconds) {
    Feedback f(8);
    int starts = 0;
    bool was = false;
    for (int i = 0; i < 60 * 60; ++i) {  // one minute
        f.world.frames(1);
        const bool now = f.playing(f.sm().babyHappy2);
        // Counts only the change from silent to playing, so a sound lasting many frames is one
        // start.
        starts += now && !was;
        was = now;
    }
    // One extra sound per 5-17 s cycle.
    EXPECT_GE(starts, 3);
    // 60 s hold at most 12 cycles of 5 s and at least 3 whole cycles of 17 s.
    EXPECT_LE(starts, 12);
    // One call must end both the loop and the cycle; a cycle left running would bring the extra
    // sound back later.
    f.sm().happyStop();
    EXPECT_FALSE(f.sm().isRunning("happy2"));
    EXPECT_FALSE(f.playing(f.sm().babyHappy1));
}

TEST(TaskFeedback, GetIndex) {
    Feedback f(1);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(f.fx().getIndex({f.at("/Bar")->ref()}), 0);
    // The entries are default references, so the pick can depend only on the length of the list.
    std::vector<ObjectRef> three(3);
    bool seen[3] = {};
    // The result is used directly as an array index, so it must lie in 0 to 2. With even picks,
    // 200 tries practically never miss one.
    for (int i = 0; i < 200; ++i) seen[f.fx().getIndex(three)] = true;
    EXPECT_TRUE(seen[0] && seen[1] && seen[2]);
    // The method of the same name in soundManager is expected to give 0 here, even with three
    // clips to choose from.
    EXPECT_EQ(f.sm().getIndex({AudioClipRef{"a"}, AudioClipRef{"b"}, AudioClipRef{"c"}}), 0);
}

}  // namespace
