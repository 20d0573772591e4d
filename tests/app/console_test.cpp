/*
 * Drives the console with text lines and checks the JSON object answered to them, against a game
 * started on two tiny scenes in a temporary folder. The fixture writes the scenes, starts the game
 * on them and hands it to the console, so the commands of a test share one engine and store. They
 * build on each other: a scene is loaded before its objects are looked up, and a value set by one
 * line is read back by a later one. Refused commands must leave that state alone.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/console.h"
#include "app/game_app.h"
#include "progress/statics_.h"

using namespace binrun;

namespace {

// The order of the members matters: console is built from app, so app is declared first and
// destroyed last. The destructor's body runs before either goes, which is why it can still ask app
// for the folder to remove.
struct ConsoleTest : ::testing::Test {
    // Scene 0 has an inactive child, Off, for the lookup that must skip it; scene 1 has one bare
    // object, so its whole tree fits in one expected value.
    static std::string makeScenes() {
        // One folder per process: ctest runs these tests side by side.
        const auto dir =
            std::filesystem::temp_directory_path() / ("binrun_console_test_" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        std::ofstream(dir / "build.json") << R"({"scenes": ["0_a.json", "1_b.json"]})";
        std::ofstream(dir / "0_a.json")
            << R"({"objects": [{"name": "Splash", "tag": "splash", "components": [{"type": "check1"}],
                   "children": [{"name": "Off", "active": false}]}]})";
        std::ofstream(dir / "1_b.json") << R"({"objects": [{"name": "Menu"}]})";
        return dir.string();
    }
    ~ConsoleTest() override { std::filesystem::remove_all(app.options().scenesDir); }
    AppOptions options() {
        AppOptions o;
        o.memoryStore = true;
        o.logToStderr = false;
        o.scenesDir = makeScenes();
        return o;
    }
    GameApp app{options()};
    Console console{app};
};

TEST_F(ConsoleTest, AnswersOneJsonObjectPerCommand) {
    struct Case {
        std::string line;
        nlohmann::json value;
    };
    // The rows run in order in one game. Off is looked up by name while still inactive and only
    // then switched on, CASH is read back after it is written, and the tree is asked for last
    // because load 1 has replaced the Splash scene by then.
    const Case cases[] = {
        {"load 0", 0},
        {"prefs CASH 120", 120},
        {"prefs CASH", 120},
        {"frames 1", 2},
        {"prefs GUNS0", 10},  // the diagnostic ran the first-run initialisation at start
        {"find tag splash", nlohmann::json::array({"/Splash"})},
        {"find name Off", nlohmann::json::array()},  // inactive objects are not found by name
        {"active /Splash/Off true", true},
        {"find type check1", nlohmann::json::array({"/Splash"})},
        {"static statics_.music false", false},
        {"static statics_.music", false},
        // A value is read as typed: quoted, "12" stays a string.
        {R"(static statics_.levelObjective "12")", "12"},
        {"static statics_.levelObjective Collect the bins", "Collect the bins"},
        {"timescale 0.5", 0.5},
        {"load 1", 1},
        {"tree", nlohmann::json::parse(R"([{"name": "Menu", "tag": "Untagged", "layer": 0, "active": true,
                                          "components": [], "children": []}])")},
    };
    for (const Case& c : cases) {
        nlohmann::json a = console.run(c.line);
        ASSERT_FALSE(a.contains("error")) << c.line << ": " << a.dump();
        EXPECT_EQ(a["cmd"], c.line);
        EXPECT_EQ(a["value"], c.value) << c.line;
        EXPECT_TRUE(a["ms"].is_number());
    }
    nlohmann::json log = console.run("log")["value"];
    ASSERT_GE(log.size(), 4u);
    EXPECT_EQ(log[0], "0");
}

TEST_F(ConsoleTest, BadCommandsAreErrorAnswersNeverCrashes) {
    // The two large load numbers are ones that look right once cut to 32 bits: 4294967296 becomes
    // 0 and -4294967295 becomes 1, both scenes that exist.
    const char* bad[] = {"frobnicate", "load", "load x", "load 9", "frames -3", "seconds NaN", "prefs",
                         "prefs A 1e99", "prefs A 99999999999", "get /Nope check1.x",
                         "call /Splash check1.nothing", "set /Splash", "static Nope.x",
                         "static statics_.music 12", "active /Splash maybe", "find colour red", "timescale 0",
                         "key space sideways", "seed -1",
                         // numbers past what a command takes: refused, not wrapped or run for minutes
                         "load 4294967296", "load -4294967295", "frames 100001",
                         "frames 99999999999999999999", "seconds 1e9", "realtime 1e300", "timescale 1e-300",
                         "timescale 0.0000001", "touch 1e30 down 5 5", "touch 0 down 1e300 5"};
    ASSERT_FALSE(console.run("load 0").contains("error"));
    for (const char* line : bad) {
        nlohmann::json a = console.run(line);
        EXPECT_TRUE(a.contains("error")) << line << ": " << a.dump();
        EXPECT_TRUE(a["error"].is_string()) << line;
    }
    EXPECT_EQ(console.run("static statics_.music")["value"], true);  // the refused write changed nothing
    EXPECT_EQ(app.engine().scenes().activeIndex(), 0);
}

// At the game's smallest time scale a few game seconds are millions of frames: the command stops at
// its frame limit within seconds and says how far it got.
TEST_F(ConsoleTest, SecondsAtANearFrozenClockSaysHowFarItGot) {
    ASSERT_FALSE(console.run("load 0").contains("error"));
    ASSERT_FALSE(console.run("timescale 0.00001").contains("error"));
    // Five game seconds at a scale of 0.00001 need 500000 seconds of unscaled time, so the frame
    // limit is what ends the command.
    const nlohmann::json a = console.run("seconds 5");
    ASSERT_TRUE(a.contains("error")) << a.dump();
    const std::string said = a["error"];
    EXPECT_NE(said.find("stopped after 100000 frames"), std::string::npos) << said;
    EXPECT_NE(said.find("of 5 s of game time passed"), std::string::npos) << said;
    EXPECT_NE(said.find("the time scale is 1e-05"), std::string::npos) << said;
    EXPECT_LT(a["ms"].get<double>(), 60'000);
    EXPECT_FALSE(console.run("timescale 1").contains("error"));
    EXPECT_FALSE(console.run("seconds 1").contains("error"));
}

TEST_F(ConsoleTest, ScriptSkipsCommentsAndCountsFailures) {
    std::istringstream in("# a comment\n\nload 0\nnonsense\nprefs CASH 5\nquit\nprefs CASH 6\n");
    std::ostringstream out;
    // Only nonsense counts as a failure; the comment and the blank line give no answer at all.
    EXPECT_EQ(console.runScript(in, out), 1);
    std::istringstream answers(out.str());
    std::string line;
    int n = 0;
    while (std::getline(answers, line)) {
        EXPECT_TRUE(nlohmann::json::accept(line)) << line;
        ++n;
    }
    EXPECT_EQ(n, 4);  // load, nonsense, prefs, quit: nothing after quit
    // A script read on past quit would have left 6 here.
    EXPECT_EQ(app.store().get("CASH"), 5);
}

}  // namespace
