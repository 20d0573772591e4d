// The autopilot playing the real gameplay scene through the console, as QA would.

#include <gtest/gtest.h>

#include "app/console.h"
#include "app/game_app.h"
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
    EXPECT_EQ(console.run("autopilot on")["error"], "no truck with a VehicleController in the scene");
    EXPECT_EQ(console.run("autopilot")["value"]["driving"], false);
}

}  // namespace
