/*
 * The game is driven here through console command lines, with the JSON replies checked. The
 * fixture writes a one-scene build folder to the temp directory, starts a GameApp on it and loads
 * the menu before each test. Replies then go through value() or error(), which also check whether
 * the command should have succeeded. The tests cover listing and reading widgets, the refusals of
 * commands, and pointer input at two screen sizes.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>

#include "app/console.h"
#include "app/game_app.h"

using namespace binrun;

namespace {

// A menu: a title, a play button (which starts the music) with its label, a locked button, a
// hidden one, and a button on no canvas.
const char* kMenu = R"({"objects": [
  {"name": "Music", "components": [{"type": "AudioSource", "clip": "menu_music", "loop": true,
                                    "output": "MainMixer/Music"}]},
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Title", "components": [{"type": "Text", "text": "BIN RUN", "bold": true},
      {"type": "UiRect", "anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "pivot": [0.5, 0],
       "sizeDelta": [600, 120], "anchoredPosition": [0, 40]}]},
    {"name": "Play", "components": [{"type": "Image", "sprite": "button_green"},
      {"type": "Button", "onClick": [{"target": "/Music", "component": "AudioSource", "op": "Play"}]},
      {"type": "UiRect", "sizeDelta": [300, 100]}],
     "children": [{"name": "Label", "components": [{"type": "Text", "text": "Play"}]}]},
    {"name": "Locked", "components": [{"type": "Image"}, {"type": "Button", "interactable": false},
      {"type": "UiRect", "anchoredPosition": [0, 150], "sizeDelta": [300, 100]}]},
    {"name": "Hidden", "active": false, "components": [{"type": "Button"}]}]},
  {"name": "Loose", "components": [{"type": "Button"}]}
]})";

// Each test gets its own app and console, so a screen size or playing sound left by one test does
// not reach the next.
struct UiConsoleTest : ::testing::Test {
    // Static, as are the options below, because both run while `app` is still being constructed.
    static std::string makeScenes() {
        // One folder per process: ctest runs these tests side by side.
        const auto dir =
            std::filesystem::temp_directory_path() / ("binrun_ui_console_test_" + std::to_string(getpid()));
        // Succeeds when the folder is already there, so further tests in the same process reuse it
        // and overwrite the two files.
        std::filesystem::create_directories(dir);
        // The temporary stream closes at the end of the statement, so the file is fully written
        // before the app reads it.
        std::ofstream(dir / "build.json") << R"({"scenes": ["0_menu.json"]})";
        std::ofstream(dir / "0_menu.json") << kMenu;
        return dir.string();
    }
    static AppOptions options() {
        AppOptions o;
        o.memoryStore = true;
        o.logToStderr = false;
        o.scenesDir = makeScenes();
        return o;
    }
    // 0 is the index into the "scenes" array of build.json, which has that single entry.
    void SetUp() override { ASSERT_FALSE(console.run("load 0").contains("error")); }
    // For commands that should succeed. A failure is reported with the line and the whole reply,
    // but the test carries on.
    json value(const std::string& line) {
        json a = console.run(line);
        EXPECT_FALSE(a.contains("error")) << line << ": " << a.dump();
        return a["value"];
    }
    // For commands that should be refused. If no error came back the result is an empty string, so
    // a search for the expected text fails too.
    std::string error(const std::string& line) {
        json a = console.run(line);
        EXPECT_TRUE(a.contains("error")) << line << ": " << a.dump();
        return a.value("error", "");
    }
    // Has to stay above `console`, which is constructed from it and must be destroyed before it.
    GameApp app{options()};
    Console console{app};
};

TEST_F(UiConsoleTest, ListsWidgetsReadsTextsAndPressesButtons) {
    const json ui = value("ui");
    // Title, Play, Label and Locked. Hidden is inactive and Loose has no canvas above it, so
    // neither is listed.
    ASSERT_EQ(ui.size(), 4u);
    // Rects are x, y, width, height on a 1280 x 720 screen. The title hangs from the top centre: x
    // = 640 - 600 / 2 = 340, y = 0 + 40.
    EXPECT_EQ(ui[0], json::parse(R"({"path": "/Canvas/Title", "type": "Text", "rect": [340, 40, 600, 120],
                                    "text": "BIN RUN"})"));
    // The Image and the Button on Play make one entry, of type Button with the image's sprite. It
    // is centred: 640 - 150 = 490 and 360 - 50 = 310.
    EXPECT_EQ(ui[1], json::parse(R"({"path": "/Canvas/Play", "type": "Button", "rect": [490, 310, 300, 100],
                                    "sprite": "button_green", "interactable": true})"));
    EXPECT_EQ(ui[2]["path"], "/Canvas/Play/Label");
    EXPECT_EQ(ui[3]["interactable"], false);
    // A path limits the list to that object and what is below it, here Play and its Label.
    EXPECT_EQ(value("ui /Canvas/Play").size(), 2u);

    EXPECT_EQ(value("text /Canvas/Title"), "BIN RUN");
    EXPECT_EQ(value("text /Canvas/Play"), "Play");  // a button reads as its label
    // Nothing plays before the press, so the voice found afterwards must come from the button's
    // onClick.
    EXPECT_EQ(value("audio")["playing"], json::array());

    EXPECT_EQ(value("press /Canvas/Play"), true);
    const json audio = value("audio");
    ASSERT_EQ(audio["playing"].size(), 1u);
    EXPECT_EQ(audio["playing"][0], json::parse(R"({"clip": "menu_music", "kind": "clip", "gain": 1.0,
        "loop": true, "mixer": "MainMixer", "group": "Music", "source": "/Music"})"));
    EXPECT_EQ(audio["listenerVolume"], 1.0);
    EXPECT_EQ(audio["mixers"], json::parse(R"({"MainMixer": {"vM": 0.0, "vFX": 0.0}})"));
}

TEST_F(UiConsoleTest, PressRefusesWhatAPlayerCouldNotClick) {
    struct Case {
        const char* line;
        const char* says;
    };
    // The first group gives valid paths that fail for different reasons: a flag on the button, an
    // inactive object, a missing component, a missing object and a missing canvas. The last ones
    // are malformed command lines, answered with the usage text.
    const Case cases[] = {
        {"press /Canvas/Locked", "/Canvas/Locked is not interactable"},
        {"press /Canvas/Hidden", "/Canvas/Hidden is inactive in the hierarchy"},
        {"press /Canvas/Title", "/Canvas/Title has no Button"},
        {"press /Nowhere", "no object at /Nowhere"},
        {"press /Loose", "/Loose is not shown: no enabled canvas above it"},
        {"press", "usage: press PATH"},
        {"text /Canvas/Locked", "/Canvas/Locked has no Text"},
        {"tap 10", "usage: tap X Y"},
        {"tap x 10", "usage: tap X Y"},
        {"screen 0 100", "usage: screen W H"},
        {"pointer sideways 1 1", "usage: pointer"},
    };
    // A substring is enough, so "usage: pointer" does not pin down the rest of that usage line.
    for (const Case& c : cases) EXPECT_NE(error(c.line).find(c.says), std::string::npos) << c.line;
}

TEST_F(UiConsoleTest, TapsGoThroughTheHitTestAtTheScreenSize) {
    EXPECT_EQ(value("tap 640 750"), nullptr);  // below the screen
    // Locked is centred at y = 360 + 150 = 510 and does not overlap Play, so a null here means
    // that the button hit refused the click.
    EXPECT_EQ(value("tap 640 510"), nullptr);  // the locked button catches it
    EXPECT_EQ(value("screen 2560 1440"), json::array({2560, 1440}));
    // Twice the reference size doubles everything: 600 x 200 about the new centre (1280, 720)
    // starts at (980, 620).
    EXPECT_EQ(value("ui /Canvas/Play")[0]["rect"], json::array({980, 620, 600, 200}));
    // This point is on Play only in the new layout. At 1280 x 720 the button ended at x = 790.
    EXPECT_EQ(value("pointer down 1000 700"), "/Canvas/Play");
    // The key appears while the button is held; the exact comparison in the listing test shows
    // that an idle button has none.
    EXPECT_EQ(value("ui /Canvas/Play")[0]["pressed"], true);
    EXPECT_EQ(value("pointer up 1000 700"), "/Canvas/Play");
    // The down and up pair made a full click, so the music is now playing.
    EXPECT_EQ(value("audio")["playing"].size(), 1u);
    EXPECT_EQ(value("tap 1000 700"), "/Canvas/Play");
}

}  // namespace
