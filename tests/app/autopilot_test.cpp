// The autopilot playing the real gameplay scene through the console, as QA would.

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "app/autopilot_run.h"
#include "app/console.h"
#include "app/game_app.h"
#include "app/state_hash.h"
#include "level_run/gameController.h"
#include "platform/audio/audio_host.h"
#include "platform/core/engine.h"
#include "support/game_console.h"

using namespace binrun;

namespace {

TEST(AutopilotTest, ShortRunCollectsALoadThroughRealPhysicsAndEndsOnTheFailPanel) {
    test::GameConsole game;
    auto run = [&](const std::string& line) { return game.run(line); };
    run("prefs CURRENTLEVEL1 1");
    run("seed 3");
    run("load 3");
    run("frames 2");  // the run has started its countdown at 180 s
    run("call /Canvas gameUIController.OK_gameplayStart");
    run("static timeController.time 40");  // a short countdown
    EXPECT_EQ(run("autopilot on")["driving"], true);
    run("seconds 39.8");
    run("frames 30");  // the countdown runs out; game time all but stops

    const int loads = run("get /Levels/Level1/GarbageRun checkpoints_game.score").get<int>();
    EXPECT_GE(loads, 1);
    EXPECT_EQ(run("static gameController.GamePlayOver"), true);
    EXPECT_EQ(run("get /Canvas/Panels/Fail/Box/Collected Text.text"),
              "Garbage Collected : " + std::to_string(loads));
    const nlohmann::json status = run("autopilot");
    EXPECT_EQ(status["stuck"], 0);
    EXPECT_EQ(run("autopilot off")["driving"], false);
}

TEST(AutopilotTest, CommandRefusesWhatItDoesNotKnowAndWantsATruck) {
    AppOptions o = binrun::test::repositorySceneOptions();
    GameApp app(o);
    Console console(app);
    EXPECT_EQ(console.run("autopilot fly")["error"], "usage: autopilot [on|off], got fly");
    EXPECT_TRUE(console.run("load 0").contains("value"));
    EXPECT_EQ(console.run("autopilot on")["error"],
              "no truck with a VehicleController and no player on foot in the scene");
    EXPECT_EQ(console.run("autopilot")["value"]["driving"], false);
}

// `autopilot on` plays the level that is running: the bins of level 1, the biker of level 3 (the
// truck heads for his loop and hits him), the walk of level 7 (the player walks, the truck stays).
TEST(AutopilotTest, CommandPlaysTheLevelThatIsRunning) {
    struct Case {
        int level;
        const char* mode;
        int seconds;  // before the level ends
    };
    for (const Case c : {Case{1, "bins", 20}, Case{3, "bikes", 19}, Case{7, "walk", 10}}) {
        SCOPED_TRACE(c.level);
        test::GameConsole game;
        auto run = [&](const std::string& line) { return game.run(line); };
        run("prefs CURRENTLEVEL1 " + std::to_string(c.level));
        run("seed 1");
        run("load 3");
        run("frames 3");
        run("tap /Canvas/ObjectivePanel/Box/OK");
        const nlohmann::json on = run("autopilot on");
        EXPECT_EQ(on["driving"], true);
        EXPECT_EQ(on["mode"], c.mode);
        const glm::vec3 truck = game.app.engine().findByPath("/Truck")->position();
        const glm::vec3 player = game.app.engine().findWithTag("Player")->position();
        run("seconds " + std::to_string(c.seconds));
        const nlohmann::json state = run("autopilot");
        EXPECT_EQ(state["mode"], c.mode);
        EXPECT_EQ(state["stuck"], 0);
        const float truckMoved = glm::distance(game.app.engine().findByPath("/Truck")->position(), truck);
        if (std::string(c.mode) == "walk") {
            EXPECT_GT(glm::distance(game.app.engine().findWithTag("Player")->position(), player), 5.0f);
            EXPECT_LT(truckMoved, 0.5f) << "parked";
        } else {
            EXPECT_GT(truckMoved, 50.0f);
        }
        if (c.level == 3) {
            EXPECT_GE(state["bikeContacts"].get<int>(), 1) << state.dump();
        }
        EXPECT_EQ(run("autopilot off")["driving"], false);
    }
}

// The attract mode, headless: from scene 0 through the menus' buttons into level 3, the biker rammed
// down by the autopilot, and back to the main menu through the pass panel's Menu button, tapped at
// the centre of its visible rect; then on into the next run.
TEST(AutopilotTest, AttractModeLeavesAPassedRunThroughThePassPanelsMenuButton) {
    GameApp app(test::repositorySceneOptions());
    Engine& e = app.engine();
    AttractMode attract(app, 3);
    e.scenes().loadScene(0);
    bool passed = false;
    int frame = 0;
    for (; frame < 60 * 200 && !(passed && e.scenes().activeIndex() == 1); ++frame) {
        app.frame(1.0 / 30.0);
        attract.afterFrame();
        if (e.scenes().activeIndex() == 3 && gameController::GamePlayOver)
            passed = e.findByPath("/Canvas/Panels/Pass")->activeInHierarchy();
    }
    EXPECT_TRUE(passed) << "level 3 passed";
    EXPECT_EQ(e.scenes().activeIndex(), 1) << "back at the main menu";
    EXPECT_EQ(attract.menuTaps(), 1);
    for (const std::string& line : e.log().lines())
        EXPECT_EQ(line.find("attract:"), std::string::npos) << line;
    for (int i = 0; i < 30 * 20 && e.scenes().activeIndex() != 3; ++i) {
        app.frame(1.0 / 30.0);
        attract.afterFrame();
    }
    EXPECT_EQ(e.scenes().activeIndex(), 3) << "the next run";
}

// A headless autopilot run is shown to nobody: the chase camera, the wheel visuals and the sound mix
// are left out, and the run plays exactly as a shown one, to the state hash. Its sounds still end.
TEST(AutopilotTest, UnshownRunPlaysAsAShownOneWithoutTheCameraWheelsOrMix) {
    AutopilotRunOptions o;
    o.seed = 2;
    o.maxGameSeconds = 25;  // the first bin and a drive to it
    struct Played {
        nlohmann::json line;
        std::string hash;
        glm::vec3 truck, camera, wheel;
        std::vector<std::string> playing;  // the clips sounding at the end
    };
    auto play = [&](bool shown) {
        GameApp app(test::repositorySceneOptions());
        app.engine().setShown(shown);
        Played p;
        p.line = playAutopilotRun(app, o, 0);
        p.line.erase("wallSeconds");
        p.line.erase("speedUp");
        p.hash = StateHash::of(app.engine()).hex();
        Engine& e = app.engine();
        p.truck = e.findByPath("/Truck")->position();
        p.camera = e.findWithTag("MainCamera")->position();
        p.wheel = e.findByPath("/Truck/WheelFR")->localPosition();
        for (const AudioVoiceInfo& v : e.system<AudioHost>()->audio().snapshot()) p.playing.push_back(v.clip);
        return p;
    };
    const Played shown = play(true), unshown = play(false);
    EXPECT_EQ(unshown.line, shown.line);
    EXPECT_EQ(unshown.hash, shown.hash);
    EXPECT_EQ(unshown.truck, shown.truck);
    EXPECT_LT(glm::distance(shown.camera, shown.truck), 20.0f);      // hung behind the truck
    EXPECT_GT(glm::distance(unshown.camera, unshown.truck), 20.0f);  // left where the scene put it
    EXPECT_NE(unshown.wheel, shown.wheel);
    EXPECT_EQ(unshown.playing, shown.playing);
    EXPECT_FALSE(shown.playing.empty());
}

}  // namespace
