// The level run in a small gameplay scene (fixtures/level_run_scene.json): a canvas with the pause,
// pass and fail panels, buttons bound through event lists, a level controller with a three-level
// table, the countdown and a main camera with the listener.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "app/component_registry.h"
#include "app/console.h"
#include "app/game_app.h"
#include "level_run/feedback_bar.h"
#include "level_run/gameController.h"
#include "level_run/gameUIController.h"
#include "level_run/level_run_types.h"
#include "level_run/run_score.h"
#include "level_run/run_time_scale.h"
#include "level_run/timeController.h"
#include "platform/audio/audio_host.h"
#include "platform/audio/audio_listener.h"
#include "platform/platform_types.h"
#include "platform/ui/button.h"
#include "progress/playerPrefz.h"
#include "progress/progress_types.h"
#include "progress/statics_.h"
#include "support/test_world.h"

using namespace binrun;
using binrun::test::TestWorld;
using failiures = gameController::failiures;

namespace {

// Stands in for the garbage run: the level run reads only its "score" field, by type name.
struct fakeGarbageRun : Component {
    // Stays 0 until LevelRun::setScore writes it, and the time-out tests compare it as a whole
    // number of bags.
    int score = 0;
    static void reflect(Reflect<fakeGarbageRun>& r) { r.field("score", &fakeGarbageRun::score); }
};
// Stands in for the task feedback: records every hideFB call.
struct fakeFeedback : Component {
    // Kept in call order, so a test can check the latest value with back() or clear the list and
    // compare everything that follows.
    std::vector<bool> calls;
    void hideFB(bool v) { calls.push_back(v); }
    static void reflect(Reflect<fakeFeedback>& r) { r.op("hideFB", &fakeFeedback::hideFB); }
};
// Hears the end-of-run message on the main camera's object.
struct gpOverProbe : Component {
    // A count rather than a flag, so the tests can tell one end-of-run message from a repeated
    // one.
    int heard = 0;
    void GP_over() { ++heard; }
    static void reflect(Reflect<gpOverProbe>& r) { r.op("GP_over", &gpOverProbe::GP_over); }
};

// The fakes go in under the type names that the level run looks up, so it finds them without
// knowing their C++ types. The contract test at the end fills its own registry through this
// function too, which keeps the set checked there the same as the set the scenes use.
void registerTypes(Registry& r) {
    registerPlatformTypes(r);
    registerProgressTypes(r);
    registerLevelRunTypes(r);
    r.add<fakeGarbageRun>("checkpoints_game");
    r.add<fakeFeedback>("moduleAfterEffects");
    r.add<gpOverProbe>("gpOverProbe");
}

// Drifted fakes: a score kept as a float, a feedback bar that takes no argument.
struct floatScoreRun : Component {
    // The field keeps its name and differs in type alone, so the contract check has to compare
    // types to notice it.
    float score = 0;
    static void reflect(Reflect<floatScoreRun>& r) { r.field("score", &floatScoreRun::score); }
};
// The op is still found under its name; what differs is that it takes no bool, which the contract
// check must report as a different fault from an absent op.
struct silentFeedback : Component {
    void hideFB() {}
    static void reflect(Reflect<silentFeedback>& r) { r.op("hideFB", &silentFeedback::hideFB); }
};

// The path is built from the source directory, so the tests can run from any working directory. A
// file that can't be read gives the parser no input, and the parse then throws instead of yielding
// an empty scene.
json readJson(const std::string& name) {
    std::ifstream in(std::string(BINRUN_SOURCE_DIR) + "/tests/level_run/fixtures/" + name);
    return json::parse(in);
}

// Returns a reference into the scene, so an assignment through the result changes the document
// that LevelRun loads afterwards. A copy would leave the scene as it was.
json& component(json& scene, const std::string& object, const std::string& type) {
    // Matches on the object's name, not its path. If the named object lacks the component, the
    // search goes on to later objects of the same name and throws only when none of them has it.
    for (json& o : scene["objects"])
        if (o["name"] == object)
            for (json& c : o["components"])
                if (c["type"] == type) return c;
    throw std::runtime_error("fixture has no " + object + "/" + type);
}

// One launch of the game with the fixture scene loaded at a stored level.
struct LevelRun {
    // The order matters. The stored level is written before the scene loads because the controller
    // reads it while it is created. The edit callback runs last before loading, so it can change
    // the scene's data or set a static that creation will read.
    explicit LevelRun(int storedLevel, const std::function<void(json&)>& edit = {}) {
        world.engine->addSystem(std::make_unique<AudioHost>());
        playerPrefz::setCurrentLevel(1, storedLevel);
        json scene = readJson("level_run_scene.json");
        if (edit) edit(scene);
        // The load error is checked with EXPECT because gtest's fatal assertions can't be used in
        // a constructor. After a failed load the constructor therefore carries on, and this check
        // is the first failure to look at.
        const std::string error = world.loadScene(scene.dump());
        EXPECT_EQ(error, "");
        // Added from code after the load, since the probe is a type of these tests. It must sit on
        // the main camera's object because that is where the end-of-run message arrives.
        probe = at("/Main Camera")->addComponent<gpOverProbe>();
        world.frames(1);  // starts: the level music
    }

    // The helpers below use the result without a null check, so a path given to them must exist in
    // the scene, with the component they ask for.
    GameObject* at(const std::string& path) const { return world.engine->findByPath(path); }
    // Looked up through the static instance at each call instead of being stored, so it follows
    // whichever controller is registered at that moment.
    gameController& controller() const { return *gameController::instance; }
    gameUIController& hud() const { return *gameUIController::instance; }
    float timeScale() const { return world.engine->time().timeScale; }
    bool click(const std::string& path) const { return at(path)->getComponent<Button>()->click(); }
    const std::string& text(const std::string& path) const { return at(path)->getComponent<Text>()->text; }
    bool shown(const std::string& path) const { return at(path)->activeSelf(); }
    bool controlsShown() const { return shown("/Canvas/Controls"); }
    AudioSource& music() const { return *at("/Level/Music")->getComponent<AudioSource>(); }
    std::vector<AudioVoiceInfo> sounds() const {
        return world.engine->system<AudioHost>()->audio().snapshot();
    }
    // The panel shown: its position, -1 for none, -2 when more than one is shown.
    int shownPanel() const {
        // The first active panel sets the position and another one turns it into -2. With panels 0
        // and 2 active, found goes -1, 0, -2. A third leaves it at -2, because only -1 can become
        // a position.
        int found = -1;
        const auto& panels = at("/Canvas/Panels")->children();
        for (size_t i = 0; i < panels.size(); ++i)
            if (panels[i]->activeSelf()) found = found == -1 ? static_cast<int>(i) : -2;
        return found;
    }
    int logged(const std::string& line) const {
        // Compares whole lines, so logged("failed") does not count a longer line that merely
        // contains the word.
        int n = 0;
        for (const auto& l : world.log.lines()) n += l == line;
        return n;
    }
    // The garbage run is created on the first call only; later calls change the score of the same
    // component. A test that never calls this runs with no garbage run in the scene, which is how
    // the score of 0 at time-out is covered.
    void setScore(int score) {
        if (!garbageRun)
            garbageRun = world.engine->createObject("GarbageRun")->addComponent<fakeGarbageRun>();
        garbageRun->score = score;
    }
    // Runs physics steps of one each until the run ends (or the limit).
    int stepsUntilOver(int limit) {
        // Counts the frames run here. A result equal to the limit can mean that the run never
        // ended, so callers check GamePlayOver or the panel afterwards.
        int steps = 0;
        while (!gameController::GamePlayOver && steps < limit) {
            lastTimeBefore = timeController::time;
            // Dividing by the time scale makes the scaled frame come out at one fixed step: 0.02 s
            // real at scale 1, and it would be 0.04 s at scale 0.5. The scale must not be zero
            // here.
            world.engine->frame(GameTime::kFixedStep / timeScale());
            ++steps;
        }
        return steps;
    }

    // Declared first, so the world exists before the constructor body uses it and is destroyed
    // after the other members.
    TestWorld world{registerTypes};
    gpOverProbe* probe = nullptr;
    // Null means that setScore has not been called yet. Nothing here deletes this pointer or the
    // probe.
    fakeGarbageRun* garbageRun = nullptr;
    // The countdown as it stood before the latest step, which lets a test check both sides of the
    // step that ended the run.
    float lastTimeBefore = 0;
};

// The value shownPanel gives when no panel is active, so the two must stay in step.
constexpr int kNoPanel = -1;

// ---- creation -------------------------------------------------------------------------------

TEST(LevelRunCreation, ReadsTheStoredLevelFromTheTable) {
    struct Case {
        int stored, playedAs;
        float time;
        const char* objective;
        const char* levelGroup;  // the child of /Levels switched on, or null
        bool logsMissingEntry;
    };
    // Stored level 0 is played as level 1. Level 7 keeps its number but takes the 120 s and the
    // objective of entry 3, and no level group is switched on for it.
    const Case cases[] = {
        {0, 1, 60, "Level one objective", "/Levels/Level1", false},
        {2, 2, 90, "Level two objective", "/Levels/Level2", false},
        {7, 7, 120, "Level three objective", nullptr, true},  // past the table: its last entry
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("stored level " + std::to_string(c.stored));
        LevelRun run(c.stored);
        // Reads the store again, since a corrected level must be written back: after a launch at 0
        // the store holds 1.
        EXPECT_EQ(playerPrefz::getCurrentLevel(1), c.playedAs);
        EXPECT_EQ(run.controller().level(), c.playedAs);
        EXPECT_FLOAT_EQ(timeController::time, c.time);
        EXPECT_EQ(timeController::timeI, 100);  // the countdown is not started at creation
        EXPECT_FALSE(timeController::instance->running());
        EXPECT_EQ(statics_::levelObjective, c.objective);
        for (const char* group : {"/Levels/Level1", "/Levels/Level2", "/Levels/Level3"})
            EXPECT_EQ(run.shown(group), c.levelGroup && std::string(group) == c.levelGroup) << group;
        EXPECT_EQ(run.logged("the level table has no entry for level 7 of mode 1; playing the time and "
                             "objective of level 3"),
                  c.logsMissingEntry ? 1 : 0);
        // The level opens on the objective panel with the controls hidden.
        EXPECT_TRUE(run.shown("/Canvas/ObjectivePanel"));
        EXPECT_FLOAT_EQ(run.timeScale(), run_time_scale::kObjective);
        EXPECT_FALSE(run.controlsShown());
        EXPECT_EQ(run.shownPanel(), kNoPanel);
    }
}

TEST(LevelRunCreation, ClearsTheRunFlagsOfTheLastScene) {
    LevelRun run(1);
    // The three flags are set by hand so that the checks after the reload see what the reload did
    // and not the values the flags started with.
    gameController::GamePlayOver = true;
    statics_::GAMEPLAY_STARTED = true;
    gameController::pressOnlyOneTime = true;
    // The scene is loaded again, as the restart button does.
    ASSERT_EQ(run.world.loadScene(readJson("level_run_scene.json").dump()), "");
    EXPECT_FALSE(gameController::GamePlayOver);
    EXPECT_FALSE(statics_::GAMEPLAY_STARTED);
    EXPECT_TRUE(gameController::pressOnlyOneTime);  // only the mission resumes clear it
}

TEST(LevelRunCreation, WithoutTheObjectivePanelPlayStartsAtOnce) {
    LevelRun run(1,
                 [](json& s) { component(s, "Canvas", "gameUIController")["startFromObjective"] = false; });
    EXPECT_FLOAT_EQ(run.timeScale(), 1);
    EXPECT_TRUE(run.controlsShown());
    EXPECT_FALSE(run.shown("/Canvas/ObjectivePanel"));
}

TEST(LevelRunCreation, LaterControllersHudsAndCountdownsLeaveTheFirst) {
    LevelRun run(1);
    gameController* first = &run.controller();
    gameUIController* firstHud = &run.hud();
    timeController* firstTimer = timeController::instance.get();
    // Set so that its clearing can be seen: the copy made below resets this flag even though it
    // does not take over the instance.
    gameController::GamePlayOver = true;
    run.world.engine->instantiate(*run.at("/Level"));
    run.world.engine->instantiate(*run.at("/Canvas"));
    EXPECT_EQ(gameController::instance.get(), first);
    EXPECT_EQ(gameUIController::instance.get(), firstHud);
    EXPECT_EQ(timeController::instance.get(), firstTimer);
    EXPECT_FALSE(gameController::GamePlayOver);  // the later controller still ran its creation
    run.world.frames(1);                         // the later objects are gone at the end of the frame
    EXPECT_EQ(run.world.engine->findObjectsOfType<gameController>().size(), 1u);
    EXPECT_EQ(run.world.engine->findObjectsOfType<gameUIController>().size(), 1u);
    EXPECT_EQ(run.world.engine->findObjectsOfType<timeController>().size(), 1u);
}

// ---- pass -----------------------------------------------------------------------------------

TEST(LevelRunPass, UnlocksPaysAndShowsThePassPanel) {
    // Passing the highest open level opens the next one, so level 3 with 3 open gives 4. Replaying
    // level 2 with 5 open leaves 5. The rewards are added to the cash already held: 100 becomes
    // 350 for level 3.
    struct Case {
        int level, openBefore, openAfter, reward;
    };
    for (const Case& c : {Case{3, 3, 4, 250}, Case{2, 5, 5, 200}, Case{1, 1, 2, 150}}) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        LevelRun run(c.level);
        playerPrefz::setOpenLevels(c.openBefore);
        playerPrefz::setCash(100);
        // OK brings the time scale to 1. The delay of the pass is counted in game time, so it
        // would not elapse on schedule at the objective panel's scale.
        ASSERT_TRUE(run.click("/Canvas/ObjectivePanel/OK"));
        // The bike pursuit's delayed pass: 1.5 s of game time later.
        ASSERT_EQ(run.world.engine->call(run.controller(), "LevelPassed", 1.5).error, "");
        // Stops 0.1 s short of the pass to show that nothing has ended yet. The loop below then
        // goes one frame at a time and leaves on the first frame with a panel; its limit of 12
        // frames keeps the test finite if the pass never comes.
        run.world.seconds(1.4);
        EXPECT_EQ(run.shownPanel(), kNoPanel);
        EXPECT_TRUE(run.music().isPlaying());
        for (int i = 0; i < 12 && run.shownPanel() == kNoPanel; ++i) run.world.frames(1);

        EXPECT_EQ(run.shownPanel(), 1);
        EXPECT_FALSE(run.controlsShown());
        EXPECT_FLOAT_EQ(run.timeScale(), run_time_scale::kEnded);
        EXPECT_TRUE(gameController::GamePlayOver);
        EXPECT_EQ(playerPrefz::getOpenLevels(), c.openAfter);
        EXPECT_EQ(playerPrefz::getCash(), 100 + c.reward);
        EXPECT_EQ(run.text("/Canvas/Panels/Pass/Reward"), std::to_string(c.reward) + "$");
        EXPECT_EQ(run.probe->heard, 1);
        EXPECT_FALSE(run.music().isPlaying());
        // The voice list can hold other sounds, such as the click of OK, so the check looks for a
        // voice that matches in kind, clip and position together.
        bool jingle = false;
        for (const AudioVoiceInfo& v : run.sounds())
            jingle |=
                v.kind == AudioVoiceKind::AtPoint && v.clip == "pass" && v.position == glm::vec3(0, 4, -8);
        EXPECT_TRUE(jingle);

        // The first end wins: a later pass or fail changes nothing.
        run.controller().LevelPassed();
        run.controller().LevelFailed(failiures::timeFail);
        run.controller().LevelPassed_openWorld();
        EXPECT_EQ(playerPrefz::getCash(), 100 + c.reward);
        EXPECT_EQ(run.shownPanel(), 1);
        EXPECT_EQ(run.logged("failed"), 0);
        EXPECT_EQ(run.probe->heard, 1);
    }
}

// ---- fail -----------------------------------------------------------------------------------

TEST(LevelRunFail, EachConditionShowsItsPanel) {
    struct Case {
        failiures condition;
        int panel;
        const char* message;  // the fail message text afterwards
    };
    // A condition without a panel still ends the run: the flag, time scale, log line, jingle and
    // stopped music are checked alike for all five. Of these, only healthFail and drowned write a
    // message; timeFail shows the same panel with an empty text.
    const Case cases[] = {
        {failiures::nothingJustFail, kNoPanel, ""},     {failiures::timeFail, 2, ""},
        {failiures::healthFail, 2, "Player is dead !"}, {failiures::crashFail, kNoPanel, ""},
        {failiures::drowned, 2, "Player is drowned !"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("condition " + std::to_string(static_cast<int>(c.condition)));
        LevelRun run(1);
        playerPrefz::setCash(40);
        ASSERT_TRUE(run.click("/Canvas/ObjectivePanel/OK"));
        // Fails come by name from the player's triggers and scene events.
        ASSERT_EQ(
            run.world.engine->call(run.controller(), "LevelFailed", static_cast<int>(c.condition)).error, "");

        EXPECT_EQ(run.shownPanel(), c.panel);
        // The controls are hidden together with a panel being shown, so a fail without a panel
        // leaves them up.
        EXPECT_EQ(run.controlsShown(), c.panel == kNoPanel);
        EXPECT_EQ(run.text("/Canvas/Panels/Fail/TextFailedMessage"), c.message);
        EXPECT_FLOAT_EQ(run.timeScale(), run_time_scale::kEnded);
        EXPECT_TRUE(gameController::GamePlayOver);
        EXPECT_EQ(run.logged("failed"), 1);
        EXPECT_EQ(run.probe->heard, 1);
        EXPECT_FALSE(run.music().isPlaying());
        bool jingle = false;
        for (const AudioVoiceInfo& v : run.sounds())
            jingle |= v.kind == AudioVoiceKind::AtPoint && v.clip == "fail";
        EXPECT_TRUE(jingle);

        // Both calls come after the end and must have no effect. A pass let through would raise
        // the cash above 40, and a second fail would log "failed" again.
        run.controller().LevelPassed();
        run.controller().LevelFailed(failiures::drowned);
        EXPECT_EQ(run.shownPanel(), c.panel);
        EXPECT_EQ(playerPrefz::getCash(), 40);
        EXPECT_EQ(run.logged("failed"), 1);
    }
}

TEST(LevelRunFail, FailMessageWithNoTextAroundChangesNothing) {
    LevelRun run(1);
    run.hud().setTextFailMessage("Player is dead !");  // the fail panel (and its text) is hidden
    // The HUD's reference to the text stays empty, so the message has nowhere to go and the text
    // in the hidden panel is unchanged.
    EXPECT_FALSE(run.hud().TextFailMessage);
    EXPECT_EQ(run.text("/Canvas/Panels/Fail/TextFailedMessage"), "");
}

// ---- time-out -------------------------------------------------------------------------------

TEST(LevelRunTimeOut, CountdownFrom180ExpiresOnTheStepBelowATenth) {
    LevelRun run(1);
    ASSERT_TRUE(run.click("/Canvas/ObjectivePanel/OK"));
    timeController::instance->startTimerLevel(180);
    // Taken right after the countdown starts, so the difference at the end counts just the physics
    // steps of this countdown.
    const long stepsBefore = run.world.engine->time().fixedStepCount;
    EXPECT_TRUE(run.shown("/Canvas/Timer"));
    EXPECT_FLOAT_EQ(timeController::time, 180);

    run.world.seconds(60);
    EXPECT_NEAR(timeController::time, 120, 0.05);
    // The whole-second value is the time with its fraction cut off, not rounded, and the timer's
    // text shows that number.
    EXPECT_EQ(timeController::timeI, static_cast<int>(timeController::time));
    EXPECT_EQ(run.text("/Canvas/Timer"), std::to_string(timeController::timeI));

    // About 119.9 s remain, close to 5995 steps, so the limit of 10000 leaves ample room.
    run.stepsUntilOver(10000);
    ASSERT_TRUE(gameController::GamePlayOver);
    // The step that ended the run started at 0.1 s or more and took it below; one fixed step
    // length came off per physics step.
    EXPECT_GE(run.lastTimeBefore, 0.1f);
    EXPECT_LT(run.lastTimeBefore - 0.02f, 0.1f);
    // (180 - 0.1) / 0.02 is 8995 steps. Repeatedly taking 0.02 from a float gathers rounding
    // error, hence the tolerance of 5.
    EXPECT_NEAR(run.world.engine->time().fixedStepCount - stepsBefore, (180 - 0.1) / 0.02, 5);
    // The remainder below 0.1 is dropped and the time is set to exactly 0, so an exact comparison
    // holds here.
    EXPECT_EQ(timeController::time, 0);
    EXPECT_EQ(timeController::timeI, 0);
    EXPECT_FALSE(timeController::instance->running());
    EXPECT_FALSE(run.shown("/Canvas/Timer"));

    // Without the garbage run the time-out counts a score of 0.
    EXPECT_EQ(run.shownPanel(), 2);
    EXPECT_FALSE(run.controlsShown());
    EXPECT_FLOAT_EQ(run.timeScale(), run_time_scale::kEnded);
    EXPECT_EQ(run.text("/Canvas/Panels/Fail/Collected"), "Garbage Collected : 0");
    EXPECT_EQ(run.text("/Canvas/Panels/Fail/Best"), "Best Score : 0");
    EXPECT_EQ(playerPrefz::getSession(1), 1);
    EXPECT_EQ(run.logged("mode_1_session_1_numberOfBags_0"), 1);
    EXPECT_FALSE(run.shown("/Canvas/RateUs"));
}

TEST(LevelRunTimeOut, RecordsTheBestScoreAndShowsIt) {
    struct Case {
        int collected, bestBefore, bestAfter;
    };
    // An equal score leaves the best at 5, a lower one (7 against 9) keeps 9, and a higher one (12
    // against 9) replaces it.
    for (const Case& c : {Case{5, 5, 5}, Case{7, 9, 9}, Case{12, 9, 12}}) {
        SCOPED_TRACE("collected " + std::to_string(c.collected));
        LevelRun run(2);  // the stored level is the game type
        playerPrefz::setHIGHSCORE(2, c.bestBefore);
        run.setScore(c.collected);
        // Called without a condition, this is the time-out itself: unlike LevelFailed(timeFail),
        // it records the score and the session.
        run.controller().LevelFailed();
        EXPECT_EQ(playerPrefz::getHIGHSCORE(2), c.bestAfter);
        EXPECT_EQ(playerPrefz::getSession(2), 1);
        EXPECT_EQ(run.text("/Canvas/Panels/Fail/Collected"),
                  "Garbage Collected : " + std::to_string(c.collected));
        EXPECT_EQ(run.text("/Canvas/Panels/Fail/Best"), "Best Score : " + std::to_string(c.bestAfter));
        EXPECT_EQ(run.logged("mode_2_session_1_numberOfBags_" + std::to_string(c.collected)), 1);
    }
}

TEST(LevelRunTimeOut, EvenTimeOutsAskForARatingEvenAfterTheRunIsOver) {
    LevelRun run(1);
    run.setScore(3);
    // This is session 1 of the game type, an odd count, so no rating is asked for. The next
    // time-out makes it 2.
    run.controller().LevelFailed();
    EXPECT_FALSE(run.shown("/Canvas/RateUs"));

    // A second time-out after the run is over: no panel change, but it is still recorded.
    run.setScore(8);
    run.controller().LevelFailed();
    EXPECT_EQ(playerPrefz::getSession(1), 2);
    EXPECT_EQ(playerPrefz::getHIGHSCORE(1), 8);
    EXPECT_EQ(run.logged("mode_1_session_2_numberOfBags_8"), 1);
    EXPECT_EQ(run.logged("failed"), 1);
    EXPECT_EQ(run.text("/Canvas/Panels/Fail/Collected"), "Garbage Collected : 3");
    EXPECT_TRUE(run.shown("/Canvas/RateUs"));
}

TEST(LevelRunTimeOut, AfterAPassTheCountdownStillRecordsTheRun) {
    LevelRun run(1);
    ASSERT_TRUE(run.click("/Canvas/ObjectivePanel/OK"));
    // From 1 s down to the 0.1 s threshold is 0.9 s of game time, about 900 s real after the pass.
    // At 0.333 s a frame that takes some 2700 frames, which the limit of 4000 covers.
    timeController::instance->startTimerLevel(1);
    run.controller().LevelPassed();
    // The countdown runs on at the frozen time scale (a second of game time is 1000 s real).
    for (int i = 0; i < 4000 && timeController::instance->running(); ++i) run.world.engine->frame(0.333);
    EXPECT_FALSE(timeController::instance->running());
    EXPECT_EQ(playerPrefz::getSession(1), 1);
    EXPECT_EQ(run.shownPanel(), 1);  // the pass panel stays
    EXPECT_EQ(run.logged("failed"), 0);
}

TEST(LevelRunTimeOut, AddTimeWhileStoppedDoesNotStartTheCountdown) {
    LevelRun run(1);
    ASSERT_TRUE(run.click("/Canvas/ObjectivePanel/OK"));
    // The level's 60 s become 75 at once, and the check a second later shows that nothing was
    // taken off.
    timeController::instance->addTime(15);
    EXPECT_FLOAT_EQ(timeController::time, 75);
    run.world.seconds(1);
    EXPECT_FLOAT_EQ(timeController::time, 75);
    EXPECT_FALSE(timeController::instance->running());
}

TEST(LevelRunTimeOut, ContinueOfferResumesWithThirtySeconds) {
    LevelRun run(1);
    ASSERT_TRUE(run.click("/Canvas/ObjectivePanel/OK"));
    timeController::instance->startTimerLevel(1);
    // 0.9 s at 0.02 s a step is about 45 steps, well inside the limit of 100.
    run.stepsUntilOver(100);
    ASSERT_EQ(run.shownPanel(), 2);

    ASSERT_TRUE(run.click("/Canvas/Panels/Fail/Continue"));
    EXPECT_EQ(run.shownPanel(), kNoPanel);
    EXPECT_TRUE(run.controlsShown());
    EXPECT_TRUE(run.shown("/Canvas/Timer"));
    EXPECT_TRUE(timeController::instance->running());
    EXPECT_FLOAT_EQ(timeController::time, 30);
    EXPECT_FLOAT_EQ(run.timeScale(), 1);
    EXPECT_FALSE(gameController::GamePlayOver);

    // The continued run ends by time-out again: the second one of the game type.
    const int steps = run.stepsUntilOver(2000);
    EXPECT_NEAR(steps, (30 - 0.1) / 0.02, 2);
    EXPECT_EQ(run.shownPanel(), 2);
    EXPECT_EQ(playerPrefz::getSession(1), 2);
    EXPECT_TRUE(run.shown("/Canvas/RateUs"));
    EXPECT_EQ(run.logged("failed"), 2);
}

// ---- HUD: objective, pause, scene buttons ----------------------------------------------------

TEST(LevelRunHud, ObjectiveAndPauseSetTheirTimeScales) {
    LevelRun run(1);
    // Created after the scene has loaded, so the HUD must find it by type name when it calls it,
    // not at its own creation.
    auto* feedback = run.world.engine->createObject("Feedback")->addComponent<fakeFeedback>();
    std::vector<bool> pauses;
    run.controller().pauseDelegate.add([&](bool p) { pauses.push_back(p); });

    ASSERT_TRUE(run.click("/Canvas/ObjectivePanel/OK"));
    EXPECT_FLOAT_EQ(run.timeScale(), 1);
    EXPECT_FALSE(run.shown("/Canvas/ObjectivePanel"));
    EXPECT_TRUE(run.controlsShown());
    EXPECT_TRUE(statics_::GAMEPLAY_STARTED);
    EXPECT_EQ(feedback->calls.back(), true);

    ASSERT_TRUE(run.click("/Canvas/Controls/Pause"));
    EXPECT_FLOAT_EQ(run.timeScale(), run_time_scale::kPaused);
    EXPECT_EQ(run.shownPanel(), 0);
    EXPECT_TRUE(run.shown("/Canvas/PauseMenu"));
    EXPECT_FALSE(run.controlsShown());
    EXPECT_EQ(feedback->calls.back(), false);

    ASSERT_TRUE(run.click("/Canvas/Panels/Pause/Resume"));
    EXPECT_FLOAT_EQ(run.timeScale(), 1);
    EXPECT_EQ(run.shownPanel(), kNoPanel);
    EXPECT_FALSE(run.shown("/Canvas/PauseMenu"));
    EXPECT_TRUE(run.controlsShown());
    EXPECT_EQ(feedback->calls.back(), true);

    ASSERT_TRUE(run.click("/Canvas/Controls/Objective"));
    // Reopening the objective during play uses the ended scale, not the kObjective scale the level
    // opens with, and it also brings up panel 0, the one pause uses.
    EXPECT_FLOAT_EQ(run.timeScale(), run_time_scale::kEnded);
    EXPECT_TRUE(run.shown("/Canvas/ObjectivePanel"));
    EXPECT_EQ(run.shownPanel(), 0);
    EXPECT_FALSE(run.controlsShown());
    // In order these are OK, Pause, Resume and Objective.
    EXPECT_EQ(pauses, (std::vector<bool>{false, true, false, true}));  // OK resumes too

    // Once the run is over, pause and objective leave the result as it is; pause still hides the bar.
    ASSERT_TRUE(run.click("/Canvas/ObjectivePanel/OK"));
    run.controller().LevelFailed(failiures::timeFail);
    run.hud().showControls();  // a case where the result left the controls up
    // Emptied so that the last check sees only what pauseButton and showObjectiveQues send.
    feedback->calls.clear();
    run.hud().pauseButton();
    run.hud().showObjectiveQues();
    EXPECT_EQ(run.shownPanel(), 2);
    EXPECT_TRUE(run.controlsShown());
    EXPECT_FALSE(run.shown("/Canvas/PauseMenu"));
    EXPECT_FALSE(run.shown("/Canvas/ObjectivePanel"));
    EXPECT_FLOAT_EQ(run.timeScale(), run_time_scale::kEnded);
    EXPECT_EQ(pauses.size(), 5u);  // only the resume of OK came
    EXPECT_EQ(feedback->calls, std::vector<bool>{false});
}

TEST(LevelRunHud, NextLevelStopsAtFifteen) {
    struct Case {
        int stored, after;
    };
    // Level 14 still moves on to 15, while 15 stays where it is; in both cases the level scene is
    // requested.
    for (const Case& c : {Case{1, 2}, Case{14, 15}, Case{15, 15}}) {
        SCOPED_TRACE("stored level " + std::to_string(c.stored));
        LevelRun run(c.stored);
        run.controller().LevelPassed();
        ASSERT_TRUE(run.click("/Canvas/Panels/Pass/Next"));
        EXPECT_EQ(playerPrefz::getCurrentLevel(1), c.after);
        // Only the request is checked. No frame runs after the click, so the test does not depend
        // on the next scene loading.
        EXPECT_EQ(run.world.engine->scenes().requested(), 3);
    }
}

TEST(LevelRunHud, RestartAndMainMenuLoadTheirScenes) {
    LevelRun run(2);
    run.controller().LevelFailed(failiures::timeFail);
    ASSERT_TRUE(run.click("/Canvas/Panels/Fail/Restart"));
    EXPECT_EQ(run.world.engine->scenes().requested(), 3);
    // Switches to the panel at position 0, which holds the main menu button; the fail panel was
    // showing until now.
    run.hud().hideShowPanels(0);
    ASSERT_TRUE(run.click("/Canvas/Panels/Pause/MainMenu"));
    EXPECT_EQ(run.world.engine->scenes().requested(), 1);
    // Neither restarting nor leaving for the menu moves the stored level; Next does that.
    EXPECT_EQ(playerPrefz::getCurrentLevel(1), 2);
    EXPECT_FLOAT_EQ(run.timeScale(), run_time_scale::kEnded);  // left to the next scene
}

TEST(LevelRunHud, AutoFireSwapsTheFireControlAndSprite) {
    LevelRun run(1);
    run.hud().autoFireF2(true);
    EXPECT_TRUE(statics_::AUTO_FIRE);
    EXPECT_FALSE(run.shown("/Canvas/Controls/Fire"));
    EXPECT_EQ(run.at("/Canvas/Controls/AutoFire")->getComponent<Image>()->sprite.name, "auto_fire_on");
    run.hud().autoFireF2(false);
    EXPECT_TRUE(run.shown("/Canvas/Controls/Fire"));
    EXPECT_EQ(run.at("/Canvas/Controls/AutoFire")->getComponent<Image>()->sprite.name, "auto_fire_off");
}

// ---- music and sound ------------------------------------------------------------------------

TEST(LevelRunSound, MusicOnLoopsTheTuneAndSoundLowDipsIt) {
    LevelRun run(1);
    EXPECT_FLOAT_EQ(AudioListener::volume(), 1);
    EXPECT_TRUE(run.music().isPlaying());
    EXPECT_TRUE(run.music().loop);
    ASSERT_TRUE(run.click("/Canvas/ObjectivePanel/OK"));
    run.controller().soundLow();
    EXPECT_FLOAT_EQ(run.music().volume, 0.2f);
    run.world.seconds(2.1);
    EXPECT_FLOAT_EQ(run.music().volume, 0.8f);
}

TEST(LevelRunSound, MusicOffSilencesEverything) {
    // The switch is set in the main menu before the scene loads.
    LevelRun run(1, [](json&) { statics_::music = false; });
    // The edit callback leaves the scene's data alone. It is used for its timing, as it runs after
    // the world is built and before the scene loads.
    EXPECT_FLOAT_EQ(AudioListener::volume(), 0);
    EXPECT_FALSE(run.music().enabled());
    ASSERT_TRUE(run.click("/Canvas/ObjectivePanel/OK"));  // with its click sound
    run.controller().LevelFailed(failiures::timeFail);    // with its fail jingle
    const auto playing = run.sounds();
    // Without this check an empty list would let the loop below pass without testing anything.
    EXPECT_FALSE(playing.empty());
    for (const AudioVoiceInfo& v : playing) EXPECT_EQ(v.gain, 0) << v.clip;
}

// ---- authored data and console ---------------------------------------------------------------

TEST(LevelRunTable, ModeOneTableGivesEachLevelItsTimeAndObjective) {
    const json table = readJson("level_table_mode1.json");
    ASSERT_EQ(table["LD"][0]["lData"].size(), 20u);
    struct Case {
        int level, time;
        const char* objective;
    };
    // Takes the first and last of the 20 levels and two between them, so the table's order and
    // both its ends are covered.
    const Case cases[] = {
        {1, 180, "Collect as many bins as you can before time runs out."},
        {2, 220, "Collect each bin and bring it to the depot. Every drop adds time."},
        {4, 110, "Ram the biker until he falls."},
        {20, 180, "Bring down both bikers."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        // Replaces the whole three-level table, so levels 4 and 20 have entries of their own and
        // do not fall back to the last one.
        LevelRun run(c.level, [&](json& s) { component(s, "Level", "gameController")["LD"] = table["LD"]; });
        EXPECT_FLOAT_EQ(timeController::time, c.time);
        EXPECT_EQ(statics_::levelObjective, c.objective);
    }
}

TEST(LevelRunConsole, CountdownStaticsAreReachable) {
    AppOptions o;
    o.memoryStore = true;
    o.logToStderr = false;
    o.dataDir = testing::TempDir() + "/level_run_console";
    GameApp app(o);
    Console console(app);
    // With a value the command sets the static and returns it; without one, as below, it just
    // reads.
    EXPECT_EQ(console.run("static timeController.time 42.5")["value"], 42.5);
    EXPECT_FLOAT_EQ(timeController::time, 42.5f);
    // Setting the float time leaves the whole-second value alone, since no countdown is running to
    // update it.
    EXPECT_EQ(console.run("static timeController.timeI")["value"], 100);
    EXPECT_EQ(console.run("static gameController.GamePlayOver")["value"], false);
}

}  // namespace

// The level run reaches the garbage run and the task feedback by name only: the real components and
// this file's fakes hold to the same contracts, and a drifted one is named.
TEST(LevelRunContracts, TheGameAndTheFakesHoldToThemAndADriftIsNamed) {
    // One registry for the real game, one for the fakes used above and one for the drifted fakes.
    // Keeping them apart lets the same type name stand for a different component in each.
    Registry game, fakes, drifted;
    registerAllTypes(game);
    registerTypes(fakes);
    drifted.add<floatScoreRun>("checkpoints_game");
    drifted.add<silentFeedback>("moduleAfterEffects");
    EXPECT_TRUE(checkAllContracts(game).empty());
    // An empty string from checkContract means the contract holds. Looping over the whole list
    // puts a newly added contract to both the game and the fakes, so a fake that lacks it fails
    // here.
    for (const NamedContract& c : levelRunContracts()) {
        EXPECT_EQ(checkContract(game, c), "");
        EXPECT_EQ(checkContract(fakes, c), "");
    }
    EXPECT_EQ(checkContract(drifted, level_run::kRunScoreContract),
              "the level run's score relies on checkpoints_game.score, but that field is of another type");
    EXPECT_EQ(checkContract(drifted, level_run::kFeedbackBarContract),
              "the HUD's feedback bar relies on moduleAfterEffects.hideFB taking no argument, but it must "
              "take a bool");
    // An empty registry covers the remaining case, where the type itself is not registered; the
    // message then names the type as well as the field that relies on it.
    EXPECT_EQ(checkContract(Registry(), level_run::kRunScoreContract),
              "the level run's score relies on checkpoints_game.score, but no type \"checkpoints_game\" is "
              "registered");
}
