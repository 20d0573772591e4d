// The how-to-play panel of the mode screen, as a finger reaches it: its tabs switch between the two
// pages, OK and the back key close it, and it fits every screen shape.

#include <gtest/gtest.h>

#include "support/game_console.h"

using namespace binrun;

namespace {

struct HowToPlay : ::testing::Test {
    test::GameConsole game;
    nlohmann::json run(const std::string& line) { return game.run(line); }
    bool active(const std::string& path) {
        GameObject* o = game.app.engine().findByPath(path);
        return o && o->activeInHierarchy();
    }
    void tap(const std::string& path) {
        run("tap " + path);
        run("frames 2");
    }
    void expectFingerFriendly(const std::string& state) {
        for (const char* screen : {"screen 1280 720", "screen 2340 1080", "screen 1024 768"}) {
            run(screen);
            EXPECT_EQ(run("layout"), nlohmann::json::array()) << state << ", " << screen;
        }
        run("screen 1280 720");
    }
};

TEST_F(HowToPlay, TabsSwitchThePagesAndOkOrBackCloseThePanel) {
    run("load 2");
    run("frames 2");
    const std::string help = "/Canvas/Help";
    ASSERT_FALSE(active(help));
    tap("/Canvas/ModePanel/ButtonHelp");
    ASSERT_TRUE(active(help));
    EXPECT_TRUE(active(help + "/PageRun"));
    EXPECT_FALSE(active(help + "/PageBikes"));
    expectFingerFriendly("how to play, the run");

    tap(help + "/TabBikes");
    EXPECT_FALSE(active(help + "/PageRun"));
    EXPECT_TRUE(active(help + "/PageBikes"));
    expectFingerFriendly("how to play, the bikes");
    tap(help + "/TabRun");
    EXPECT_TRUE(active(help + "/PageRun"));
    EXPECT_FALSE(active(help + "/PageBikes"));

    tap(help + "/ButtonOk");
    EXPECT_FALSE(active(help));
    EXPECT_TRUE(active("/Canvas/ModePanel"));

    // Opened again it starts on the run's page; the back key closes it and stays on the mode screen.
    tap("/Canvas/ModePanel/ButtonHelp");
    EXPECT_TRUE(active(help + "/PageRun"));
    run("key escape down");
    run("frames 1");
    run("key escape up");
    run("frames 2");
    EXPECT_FALSE(active(help));
    EXPECT_EQ(game.app.engine().scenes().activeIndex(), 2);
}

}  // namespace
