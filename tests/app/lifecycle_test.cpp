// The game sent to the background and brought back, as a phone does it, through the console.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/store/progress_store.h"
#include "support/game_console.h"

using namespace binrun;

namespace {

// Follows one run through the whole cycle. Going away must raise the pause panel, hide the
// controls, slow the clock to 0.0001 and silence the voices; coming back lifts the suspension of
// the audio but not the pause, and the tap on Resume does the rest.
TEST(Lifecycle, ARunInPlayPausesFallsSilentAndResumesOnlyOnTheTap) {
    test::GameConsole game;
    auto run = [&](const std::string& line) { return game.run(line); };
    game.startLevelOneRun();
    const double clock = run("static timeController.time").get<double>();
    ASSERT_FALSE(run("audio")["playing"].empty()) << "the run's music and engine";

    EXPECT_EQ(run("lifecycle background"), "background");
    EXPECT_EQ(run("audio")["suspended"], true);
    EXPECT_EQ(run("active /Canvas/Panels/Pause"), true);
    EXPECT_EQ(run("active /Canvas/Controls"), false);
    EXPECT_FLOAT_EQ(run("timescale").get<float>(), 0.0001f);
    // The answer is kept in a variable because looping over a part of a temporary would read it
    // after its destruction.
    const nlohmann::json away = run("audio");
    for (const auto& voice : away["playing"]) EXPECT_EQ(voice["gain"], 0.0) << voice.dump();
    run("frames 120");
    // At scale 0.0001 even 100 s of unscaled time would add just 0.01, so the clock stays within
    // 0.02 unless it ran on.
    EXPECT_NEAR(run("static timeController.time").get<double>(), clock, 0.02);

    EXPECT_EQ(run("lifecycle foreground"), "foreground");
    EXPECT_EQ(run("active /Canvas/Panels/Pause"), true) << "coming back shows the pause panel";
    EXPECT_FLOAT_EQ(run("timescale").get<float>(), 0.0001f);
    EXPECT_EQ(run("audio")["suspended"], false);
    run("tap /Canvas/Panels/Pause/Box/Resume");
    EXPECT_FLOAT_EQ(run("timescale").get<float>(), 1.0f);
    EXPECT_EQ(run("active /Canvas/Panels/Pause"), false);
    run("frames 2");
    const nlohmann::json back = run("audio");
    bool heard = false;
    for (const auto& voice : back["playing"]) heard = heard || voice["gain"].get<double>() > 0;
    EXPECT_TRUE(heard) << "the run is heard again: " << back.dump();
}

TEST(Lifecycle, PanelsAlreadyUpStayAsTheyAre) {
    test::GameConsole game;
    auto run = [&](const std::string& line) { return game.run(line); };
    run("prefs CURRENTLEVEL1 1");
    run("load 3");
    run("frames 3");
    run("lifecycle background");  // on the objective panel
    EXPECT_EQ(run("active /Canvas/ObjectivePanel"), true);
    EXPECT_EQ(run("active /Canvas/Panels/Pause"), false);
    run("lifecycle background");  // twice: nothing more
    run("lifecycle foreground");
    run("tap /Canvas/ObjectivePanel/Box/OK");
    // Setting the clock to 1 brings the fail panel within 1.5 s of play, without running out the
    // level's own time.
    run("static timeController.time 1");
    run("seconds 1.5");
    run("lifecycle background");  // on the fail panel
    EXPECT_EQ(run("active /Canvas/Panels/Fail"), true);
    EXPECT_EQ(run("active /Canvas/Panels/Pause"), false);
    // game.run hands back the value alone, so the error is looked for in the console's full
    // answer.
    EXPECT_TRUE(game.console.run("lifecycle sideways").contains("error"));
}

TEST(Lifecycle, GoingToTheBackgroundLeavesEveryWriteInTheRecordsFile) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("binrun_lifecycle_" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    AppOptions o = test::repositorySceneOptions();
    // The file store is needed here, as the memory one leaves nothing to copy.
    o.memoryStore = false;
    o.dataDir = dir.string();
    {
        GameApp app(o);
        app.store().set("CASH", 4321);
        // The copy is taken while the game is still open: closing it could write the rest out and
        // hide a write that enterBackground left in the journal.
        app.enterBackground("test");
        // What a phone keeps when it stops a background app: the main file alone, no journal.
        std::filesystem::copy_file(dir / "progress.db", dir / "copy.db");
    }
    ProgressStore copy = ProgressStore::open((dir / "copy.db").string());
    EXPECT_EQ(copy.get("CASH"), 4321);
    std::filesystem::remove_all(dir);
}

}  // namespace
