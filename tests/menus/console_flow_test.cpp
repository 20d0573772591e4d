// The game from launch to a run and back, driven through the console as QA would.

#include <gtest/gtest.h>

#include "effects/paintChange.h"
#include "platform/audio/audio_listener.h"
#include "progress/statics_.h"
#include "support/game_console.h"

using namespace binrun;

namespace {

TEST(ConsoleFlowTest, FromLaunchToARunOfTypeTwoInABoughtTruckAndBackWithTheMusicStillOff) {
    test::GameConsole game;  // a fresh data folder
    GameApp& app = game.app;
    auto run = [&](const std::string& line) { return game.run(line); };
    auto scene = [&] { return app.engine().scenes().activeIndex(); };

    run("load 0");
    run("seconds 1.5");  // the start scene moves on by itself
    ASSERT_EQ(scene(), 1);
    run("tap /Canvas/ButtonMusic");
    EXPECT_EQ(run("static statics_.music"), false);
    run("prefs CASH 700");

    run("tap /Canvas/ButtonPlay");
    run("frames 2");
    ASSERT_EQ(scene(), 2);
    run("tap /Canvas/ModePanel/ButtonLevels");
    run("tap /Canvas/LevelsPanel/Levels/Level2");
    run("tap /Canvas/Shop/ButtonRight");  // the orange truck, 500$
    run("tap /Canvas/Shop/ButtonBuy");
    run("tap /Canvas/Shop/BuyPanel/ButtonYes");
    EXPECT_EQ(run("prefs CASH"), 200);
    run("tap /Canvas/Shop/ButtonPlay");
    run("frames 5");
    ASSERT_EQ(scene(), 3);

    // Game type 2, in the orange truck with its engine.
    EXPECT_EQ(run("static checkpoints_game.mode"), 2);
    EXPECT_EQ(run("get /Truck VehicleController.engineTorque"), 6000.0);
    EXPECT_EQ(run("get /Truck VehicleController.maxSpeed"), 80.0);
    const paintChange* paint = app.engine().findByPath("/Truck")->getComponent<paintChange>();
    ASSERT_NE(paint, nullptr);
    const Color orange = paint->colors[1];
    EXPECT_EQ(paint->mats[0]->color, glm::vec4(orange.r, orange.g, orange.b, orange.a));
    EXPECT_EQ(AudioListener::volume(), 0.0f) << "music off silences the run";

    // The countdown runs out; the fail panel's menu button leads home.
    run("tap /Canvas/ObjectivePanel/Box/OK");
    run("static timeController.time 2");
    run("seconds 2.5");
    EXPECT_EQ(run("static gameController.GamePlayOver"), true);
    run("tap /Canvas/Panels/Fail/Box/MainMenu");
    run("frames 5");
    ASSERT_EQ(scene(), 1);
    EXPECT_EQ(run("static statics_.music"), false);
    EXPECT_EQ(run("get /Canvas/ButtonMusic Image.overrideSprite"), "music_off");
    EXPECT_EQ(run("audio")["mixers"]["MainMixer"]["vM"], -80.0);
    EXPECT_EQ(AudioListener::volume(), 1.0f) << "the menu's clicks are heard";
}

}  // namespace
