/*
 * Runs the whole GameApp on throwaway folders of tiny scenes to check how scenes follow one
 * another by themselves. The helpers write scene files and a build list, options() points an app
 * at that folder, and runFor() advances game time in fixed steps so that delays can be bracketed
 * closely. LoaderTest covers nextSceneLoad: its waiting time and the first-run initialisation.
 * StartObjectTest covers adsController: its move to the menu, its single surviving instance and
 * its canvas. A scene's place in the list is its build index, so reordering the entries changes
 * what the tests load.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "app/game_app.h"
#include "menus/adsController.h"
#include "progress/playerPrefz.h"

using namespace binrun;

namespace {

// A folder of tiny scenes (build list in order), one per process and test name.
std::string writeScenes(const std::string& name,
                        const std::vector<std::pair<std::string, std::string>>& scenes) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("binrun_menus_" + name + "_" + std::to_string(getpid()));
    // Does nothing when the folder exists, as when several tests of one process share a name; the
    // streams below then overwrite the files.
    std::filesystem::create_directories(dir);
    nlohmann::json list = nlohmann::json::array();
    for (const auto& [file, text] : scenes) {
        list.push_back(file);
        // The unnamed stream closes at the end of the statement, so the text is on disk before an
        // app reads the folder.
        std::ofstream(dir / file) << text;
    }
    std::ofstream(dir / "build.json") << nlohmann::json{{"scenes", list}}.dump();
    return dir.string();
}

// to_string writes -2 as "-2.000000", which is a valid JSON number, so negative delays go through
// unchanged.
std::string loaderScene(float delay) {
    return R"({"objects": [{"name": "Loader", "components": [{"type": "nextSceneLoad", "delay_to_load": )" +
           std::to_string(delay) + "}]}]}";
}
const std::string emptyScene = R"({"objects": [{"name": "Empty"}]})";

// `next` is written as a bare JSON boolean. The NewGames child is active in the text, so finding
// it inactive later means the component hid it.
std::string startScene(bool next) {
    return std::string(R"({"objects": [{"name": "Ads", "components": [{"type": "adsController", "next": )") +
           (next ? "true" : "false") +
           R"(, "newGameCanvas": "/Ads/NewGames"}], "children": [{"name": "NewGames"}]},
           {"name": "Splash"}]})";
}

AppOptions options(const std::string& scenesDir) {
    AppOptions o;
    o.memoryStore = true;
    o.logToStderr = false;
    o.scenesDir = scenesDir;
    return o;
}

// Runs frames of `dt` until `seconds` of game time have passed since the call.
void runFor(GameApp& app, double seconds, double dt = 1.0 / 60.0) {
    // Many small steps add up with rounding errors. Without the tolerance, a sum that lands a hair
    // below the end would cost one more frame, which matters in windows this narrow.
    const double end = app.engine().time().time + seconds;
    while (app.engine().time().time < end - 1e-9) app.frame(dt);
}

// Loaders stand at 0, 2 and 4, each followed by a scene that does nothing, so the index rises by
// exactly one and then stays.
struct LoaderTest : ::testing::Test {
    GameApp app{options(writeScenes("loader", {{"0_loader.json", loaderScene(-2)},
                                               {"1.json", emptyScene},
                                               {"2_loader.json", loaderScene(2)},
                                               {"3.json", emptyScene},
                                               {"4_loader.json", loaderScene(0)},
                                               {"5.json", emptyScene}}))};
};

TEST_F(LoaderTest, WaitsTheDelaysSizePlusAHundredthThenLoadsTheNextIndex) {
    struct Case {
        int scene;
        double dt, before, after;  // still there after `before` s, replaced by `after` s
    };
    // -2 waits 2.01 s exactly as +2 does; 0 waits 0.01 s (finer frames to see it).
    for (Case c :
         {Case{0, 1.0 / 60, 1.98, 2.05}, Case{2, 1.0 / 60, 1.98, 2.05}, Case{4, 0.001, 0.0085, 0.0125}}) {
        // Each window encloses the expected moment: 1.98 < 2.01 < 2.05 for the long waits and
        // 0.0085 < 0.01 < 0.0125 for the short one. A frame of 1/60 s is longer than that last
        // window, hence the 0.001 s steps.
        ASSERT_EQ(app.loadScene(c.scene), "");
        runFor(app, c.before, c.dt);
        EXPECT_EQ(app.engine().scenes().activeIndex(), c.scene) << c.scene;
        // runFor() counts from its own call, so just the remainder is passed: 2.05 - 1.98 = 0.07
        // s.
        runFor(app, c.after - c.before, c.dt);
        EXPECT_EQ(app.engine().scenes().activeIndex(), c.scene + 1) << c.scene;
    }
}

TEST_F(LoaderTest, RunsTheFirstRunInitialisationOnlyOnAFreshDevice) {
    // Scene 1 has no loader, so the missing key shows that launching the app alone does not
    // initialise progress.
    ASSERT_EQ(app.loadScene(1), "");
    EXPECT_FALSE(app.engine().store().has("initOnce"));
    ASSERT_EQ(app.loadScene(0), "");
    EXPECT_EQ(app.engine().store().get("initOnce"), 100);
    EXPECT_EQ(playerPrefz::getOpenLevels(), 1);

    // Both values now differ from the first-run ones, so a second initialisation by the loader in
    // scene 2 would show.
    playerPrefz::setOpenLevels(7);
    playerPrefz::setCurrentLevel(1, 2);
    ASSERT_EQ(app.loadScene(2), "");
    EXPECT_EQ(playerPrefz::getOpenLevels(), 7);
    EXPECT_EQ(playerPrefz::getCurrentLevel(1), 2);
}

struct StartObjectTest : ::testing::Test {
    GameApp app{options(writeScenes("start", {{"0_start.json", startScene(true)},
                                              {"1_menu.json", R"({"objects": [{"name": "Menu"}]})"},
                                              {"2_quiet_start.json", startScene(false)}}))};
    // Searches the whole engine and so also counts an instance that outlived its scene.
    size_t startObjects() { return app.engine().findObjectsOfType<adsController>().size(); }
};

TEST_F(StartObjectTest, GoesOnToTheMenuAfterOneSecondAndSurvivesOnce) {
    ASSERT_EQ(app.loadScene(0), "");
    EXPECT_FALSE(app.engine().findByPath("/Ads/NewGames")->activeSelf());  // hidden at creation
    // 0.95 s is just short of the one-second delay and the next 0.1 s takes it to 1.05 s.
    runFor(app, 0.95);
    EXPECT_EQ(app.engine().scenes().activeIndex(), 0);
    runFor(app, 0.1);
    EXPECT_EQ(app.engine().scenes().activeIndex(), 1);
    EXPECT_NE(app.engine().findByPath("/Menu"), nullptr);
    EXPECT_EQ(startObjects(), 1u);
    // Kept to compare identity: after the reload it must be the old instance that is left, not the
    // new copy.
    adsController* survivor = adsController::instance.get();
    ASSERT_NE(survivor, nullptr);

    // The start scene again: its copy removes itself and does not send the game to the menu again.
    const int loads = app.engine().scenes().loadsDone();
    ASSERT_EQ(app.loadScene(0), "");
    // One frame lets the copy's removal take effect before the count.
    app.frame();
    EXPECT_EQ(startObjects(), 1u);
    EXPECT_EQ(adsController::instance.get(), survivor);
    // Twice the delay, so a move started by the copy would have happened. The load count then
    // rises by one, for the explicit load above.
    runFor(app, 2.0);
    EXPECT_EQ(app.engine().scenes().activeIndex(), 0);
    EXPECT_EQ(app.engine().scenes().loadsDone(), loads + 1);
}

TEST_F(StartObjectTest, WithoutNextTheStartSceneStays) {
    ASSERT_EQ(app.loadScene(2), "");
    runFor(app, 3.0);
    EXPECT_EQ(app.engine().scenes().activeIndex(), 2);
    // An empty request means that nothing is waiting to load either.
    EXPECT_FALSE(app.engine().scenes().requested());
}

TEST_F(StartObjectTest, TheNewGamesCanvasShowsAndHides) {
    // Scene 2 has `next` off, so no scene change comes in between.
    ASSERT_EQ(app.loadScene(2), "");
    adsController* ads = adsController::instance.get();
    ASSERT_NE(ads, nullptr);
    GameObject* canvas = app.engine().findByPath("/Ads/NewGames");
    ads->newGameActive(true);
    EXPECT_TRUE(canvas->activeSelf());
    ads->newGameActive(false);
    EXPECT_FALSE(canvas->activeSelf());
}

}  // namespace
