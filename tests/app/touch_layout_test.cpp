// Every screen and panel of the game as a finger meets it, on the repository's scenes: reached by
// taps, and at each state checked on a 16:9, a 19.5:9 and a 4:3 screen (buttons inside the screen,
// at least 9 mm, uncovered, touch controls apart from the rest).

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "support/game_console.h"

using namespace binrun;

namespace {

struct ScreenSize {
    int w, h;
};
constexpr ScreenSize kScreens[] = {{1280, 720}, {2340, 1080}, {1024, 768}};

struct TouchWalk : ::testing::Test {
    test::GameConsole game;
    nlohmann::json run(const std::string& line) { return game.run(line); }
    int scene() { return game.app.engine().scenes().activeIndex(); }

    // The layout check of what is shown now, at every screen size; the screen is left at 1280 x 720.
    void expectFingerFriendly(const std::string& state) {
        for (const ScreenSize& s : kScreens) {
            run("screen " + std::to_string(s.w) + " " + std::to_string(s.h));
            EXPECT_EQ(run("layout"), nlohmann::json::array()) << state;
        }
        run("screen 1280 720");
    }
    // The tap must reach the button; then a few frames for what it started.
    void tap(const std::string& path, int frames = 3) {
        run("tap " + path);
        run("frames " + std::to_string(frames));
    }
};

TEST_F(TouchWalk, MenusLevelSelectionAndShop) {
    run("load 0");
    run("frames 2");
    expectFingerFriendly("splash");
    run("call /AdsController adsController.newGameActive true");
    expectFingerFriendly("new games canvas");
    tap("/AdsController/NewGamesCanvas/ButtonClose");
    run("seconds 1.2");
    ASSERT_EQ(scene(), 1);
    expectFingerFriendly("main menu");
    tap("/Canvas/ButtonExit");
    expectFingerFriendly("exit question");
    tap("/Canvas/PanelExit/ButtonNo");
    tap("/Canvas/ButtonMoreGames");
    expectFingerFriendly("more games question");
    tap("/Canvas/PanelMoreGames/ButtonNo");
    tap("/Canvas/ButtonSound");
    tap("/Canvas/ButtonSound");
    tap("/Canvas/ButtonPlay");
    ASSERT_EQ(scene(), 2);
    expectFingerFriendly("mode panel");
    tap("/Canvas/ModePanel/ButtonHelp");
    expectFingerFriendly("how to play");
    tap("/Canvas/Help/TabBikes");
    expectFingerFriendly("how to play, the bikes' page");
    tap("/Canvas/Help/ButtonOk");
    tap("/Canvas/ModePanel/ButtonLevels");
    expectFingerFriendly("level list");
    tap("/Canvas/LevelsPanel/ButtonBack");
    tap("/Canvas/ModePanel/ButtonLevels");
    tap("/Canvas/LevelsPanel/Levels/Level1");
    expectFingerFriendly("shop, an owned truck");
    tap("/Canvas/Shop/ButtonRight");
    expectFingerFriendly("shop, a locked truck");
    tap("/Canvas/Shop/ButtonBuy");
    expectFingerFriendly("purchase question");
    tap("/Canvas/Shop/BuyPanel/ButtonYes");
    expectFingerFriendly("not enough cash");
    tap("/Canvas/Shop/NotEnoughCash/ButtonOk");
    tap("/Canvas/Shop/ButtonVideo");
    tap("/Canvas/Shop/ButtonLeft");
    tap("/Canvas/Shop/ButtonSelect");
    expectFingerFriendly("shop, a truck selected");
    tap("/Canvas/Shop/ButtonBack");
    tap("/Canvas/LevelsPanel/Levels/Level2");
    tap("/Canvas/Shop/ButtonPlay", 5);
    EXPECT_EQ(scene(), 3);
    EXPECT_EQ(run("static checkpoints_game.mode"), 2);
}

// The level list is one grid of 25 buttons, five rows of five: levels 1-20 open, each reached by a
// tap at its centre and storing its number; 21-25 the grid's last row, grey buttons with a padlock
// (their number hidden) that refuse the tap.
TEST_F(TouchWalk, LevelListIsOneGridWithTheLockedLevelsInItsLastRow) {
    run("load 2");
    run("frames 2");
    tap("/Canvas/ModePanel/ButtonLevels");
    const std::string levels = "/Canvas/LevelsPanel/Levels/Level";
    std::map<std::string, nlohmann::json> shown;
    for (const nlohmann::json& item : run("ui /Canvas/LevelsPanel/Levels")) shown[item["path"]] = item;
    ASSERT_TRUE(shown.count(levels + "1") && shown.count(levels + "2") && shown.count(levels + "6"));
    const nlohmann::json first = shown[levels + "1"]["rect"];
    const double dx = shown[levels + "2"]["rect"][0].get<double>() - first[0].get<double>();
    const double dy = shown[levels + "6"]["rect"][1].get<double>() - first[1].get<double>();
    EXPECT_GT(dx, first[2].get<double>());  // apart, not overlapping
    EXPECT_GT(dy, first[3].get<double>());
    for (int n = 1; n <= 25; ++n) {
        const std::string path = levels + std::to_string(n);
        ASSERT_TRUE(shown.count(path)) << path << " is not shown";
        const nlohmann::json& button = shown[path];
        const int row = (n - 1) / 5, col = (n - 1) % 5;
        EXPECT_EQ(button["rect"], nlohmann::json({first[0].get<double>() + col * dx,
                                                  first[1].get<double>() + row * dy, first[2], first[3]}))
            << path;
        const bool open = n <= 20;
        EXPECT_EQ(button["interactable"], open) << path;
        EXPECT_EQ(button["sprite"], open ? "button_orange" : "button_locked") << path;
        EXPECT_EQ(shown.count(path + "/Label"), open ? 1u : 0u) << path;
    }
    for (int n = 1; n <= 25; ++n) {
        const std::string path = levels + std::to_string(n);
        const nlohmann::json answer = game.console.run("tap " + path);
        if (n > 20) {
            EXPECT_EQ(answer.value("error", ""), path + " is not interactable");
            continue;
        }
        EXPECT_FALSE(answer.contains("error")) << answer.dump();
        run("frames 2");
        EXPECT_EQ(run("prefs CURRENTLEVEL1"), n);
        tap("/Canvas/Shop/ButtonBack");
    }
}

// Both game types through their panels; on the second time-out of a game type the rate-us prompt
// stands over the fail panel, and the fail panel's buttons still take a finger.
TEST_F(TouchWalk, RunsOfBothGameTypesAndTheirPanels) {
    for (int level : {1, 2, 1}) {
        run("prefs CURRENTLEVEL1 " + std::to_string(level));
        run("load 3");
        run("frames 3");
        expectFingerFriendly("objective");
        tap("/Canvas/ObjectivePanel/Box/OK");
        EXPECT_EQ(run("static checkpoints_game.mode"), level);
        expectFingerFriendly("playing");
        tap("/Canvas/Controls/Pause");
        expectFingerFriendly("paused");
        tap("/Canvas/Panels/Pause/Box/Resume");
        run("static timeController.time 1");
        run("seconds 1.5");
        ASSERT_EQ(run("static gameController.GamePlayOver"), true);
        expectFingerFriendly("fail panel, level " + std::to_string(level));
    }
    // The third time-out is the second of game type 1: the prompt is up, and "Not now" puts it away.
    ASSERT_EQ(run("active /Canvas/RateUs"), true);
    tap("/Canvas/Panels/Fail/Box/Continue");
    EXPECT_EQ(run("static gameController.GamePlayOver"), false) << "the continue offer";
    run("static timeController.time 1");
    run("seconds 1.5");
    EXPECT_EQ(run("active /Canvas/RateUs"), true);
    tap("/Canvas/RateUs/NotNow");
    EXPECT_EQ(run("active /Canvas/RateUs"), false);
    EXPECT_EQ(run("active /Canvas/Panels/Fail"), true);
    tap("/Canvas/Panels/Fail/Box/Restart", 5);
    EXPECT_EQ(run("active /Canvas/ObjectivePanel"), true) << "a new run";

    run("call /Canvas gameUIController.win");
    expectFingerFriendly("pass panel");
    tap("/Canvas/Panels/Pass/Box/MainMenu", 5);
    EXPECT_EQ(scene(), 1);
}

// A bike pursuit and an on-foot level put their own HUD up (the bikers' count, the walking stick and
// PICK UP): each state still takes a finger on every screen.
TEST_F(TouchWalk, BikePursuitAndOnFootHudsAndPanels) {
    for (int level : {3, 7}) {
        const std::string name = "level " + std::to_string(level);
        run("prefs CURRENTLEVEL1 " + std::to_string(level));
        run("load 3");
        run("frames 3");
        expectFingerFriendly("objective, " + name);
        tap("/Canvas/ObjectivePanel/Box/OK");
        run("seconds 2");
        // On foot the touch scheme walks with the thumb stick, where the pedals were.
        EXPECT_EQ(run("active /Canvas/Controls/Stick"), level == 7) << name;
        EXPECT_EQ(run("ui /Canvas/Controls/Stick").empty(), level != 7) << name;
        expectFingerFriendly("playing, " + name);
        if (level == 7) {
            // A thumb held up on the stick walks the figure away from the camera.
            const nlohmann::json rect = run("ui /Canvas/Controls/Stick")[0]["rect"];
            const int x = int(rect[0].get<double>() + rect[2].get<double>() / 2);
            const int y = int(rect[1].get<double>() + rect[3].get<double>() / 2);
            binrun::GameObject* player = game.app.engine().findByPath("/Levels/Level7/House/Player");
            ASSERT_NE(player, nullptr);
            const glm::vec3 from = player->position();
            run("pointer down " + std::to_string(x) + " " + std::to_string(y) + " 1");
            run("pointer move " + std::to_string(x) + " " + std::to_string(y - 100) + " 1");
            run("seconds 1");
            run("pointer up " + std::to_string(x) + " " + std::to_string(y - 100) + " 1");
            const glm::vec3 to = player->position();
            EXPECT_GT(std::hypot(to.x - from.x, to.z - from.z), 1.0f);
        }
        tap("/Canvas/Controls/Pause");
        expectFingerFriendly("paused, " + name);
        tap("/Canvas/Panels/Pause/Box/Resume");
        run("call /Canvas gameUIController.win");
        expectFingerFriendly("pass panel, " + name);
        tap("/Canvas/Panels/Pass/Box/MainMenu", 5);
        EXPECT_EQ(scene(), 1) << name;
    }
}

TEST_F(TouchWalk, ACoveredOrOffScreenButtonFailsTheTap) {
    run("load 1");
    run("frames 2");
    run("active /Canvas/PanelExit true");  // its backdrop lies over the whole menu
    const nlohmann::json covered = game.console.run("tap /Canvas/ButtonPlay");
    EXPECT_EQ(covered.value("error", ""),
              "/Canvas/ButtonPlay is covered by /Canvas/PanelExit/Box (tap at 890, 270)");
    run("active /Canvas/PanelExit false");
    run("set /Canvas/ButtonPlay UiRect.anchoredPosition [2000, 0]");
    EXPECT_EQ(game.console.run("tap /Canvas/ButtonPlay").value("error", ""),
              "/Canvas/ButtonPlay is off the screen");
    EXPECT_EQ(run("layout"),
              nlohmann::json::array(
                  {"/Canvas/ButtonPlay at 1280x720: reaches outside the safe area of the screen"}));
}

TEST_F(TouchWalk, ThePauseButtonStaysClearOfANotchAndPortraitAsksToTurnThePhone) {
    run("prefs CURRENTLEVEL1 1");
    run("load 3");
    run("frames 3");
    tap("/Canvas/ObjectivePanel/Box/OK");
    run("screen 2340 1080");
    run("safearea 0 0 132 0");  // a notch on the right in landscape
    const nlohmann::json pause = run("ui /Canvas/Controls/Pause")[0]["rect"];
    EXPECT_LE(pause[0].get<double>() + pause[2].get<double>(), 2340 - 132);
    EXPECT_EQ(run("layout"), nlohmann::json::array());
    tap("/Canvas/Controls/Pause");
    EXPECT_EQ(run("active /Canvas/Panels/Pause"), true);
    run("safearea 0 0 0 0");

    run("screen 1080 2340");
    const nlohmann::json shown = run("ui");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]["text"], "Turn your phone sideways to play");
    EXPECT_TRUE(game.console.run("tap /Canvas/Panels/Pause/Box/Resume").contains("error"));
    run("screen 2340 1080");
    tap("/Canvas/Panels/Pause/Box/Resume");
    EXPECT_EQ(run("active /Canvas/Panels/Pause"), false);
}

}  // namespace
