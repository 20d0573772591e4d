// The display record of settings.json: window, quality and key values are read, written on first start,
// and a bad one is named once while the built-in settings are used and the file stays as it was.

#include "app/display_settings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/game_settings.h"

namespace binrun {
namespace {

namespace fs = std::filesystem;

// Each test starts with an empty folder named after its process; SetUp clears it first because a
// stopped run with the same process id may have left files there.
struct DisplaySettingsTest : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("binrun_display_test_" + std::to_string(getpid()));
    void SetUp() override {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before the loader opens it.
    void write(const std::string& text) { std::ofstream(dir / "settings.json") << text; }
    // A missing file reads as an empty string here, so comparing with the non-empty text written
    // before also proves that the file still exists.
    std::string read() {
        std::stringstream s;
        s << std::ifstream(dir / "settings.json").rdbuf();
        return s.str();
    }
};

TEST_F(DisplaySettingsTest, FirstStartWritesTheDisplayDefaults) {
    GameSettings::Loaded l = GameSettings::loadOrCreate(dir.string());
    EXPECT_EQ(l.problem, "");
    const nlohmann::json written = nlohmann::json::parse(read());
    ASSERT_TRUE(written.contains("display"));
    // The folder was empty, so the record can only come from the loader; comparing it with a
    // default-constructed DisplaySettings catches a default written differently from the one used.
    EXPECT_EQ(written["display"], DisplaySettings{}.toJson());
    EXPECT_EQ(written["display"]["vsync"], true);
}

// The file gives some fields of quality and keys and leaves out others: shadowMapSize stays at
// 1024 and fullscreenKey at f11, so a nested object is merged field by field instead of replacing
// the defaults whole.
TEST_F(DisplaySettingsTest, ValuesAreReadAndLeftOutOnesTakeTheDefaults) {
    write(R"({"display": {"resolution": [1920, 1080], "vsync": false,
              "quality": {"shadows": false, "drawDistance": 250}, "keys": {"screenshot": "p"}}})");
    GameSettings::Loaded l = GameSettings::loadOrCreate(dir.string());
    EXPECT_EQ(l.problem, "");
    const DisplaySettings& d = l.settings.display;
    EXPECT_EQ(d.width, 1920);
    EXPECT_EQ(d.height, 1080);
    EXPECT_FALSE(d.vsync);
    EXPECT_FALSE(d.fullscreen);
    EXPECT_FALSE(d.shadows);
    EXPECT_EQ(d.shadowMapSize, 1024);
    EXPECT_FLOAT_EQ(d.renderScale, 0.5f);
    EXPECT_FLOAT_EQ(d.drawDistance, 250.0f);
    EXPECT_EQ(d.screenshotKey, "p");
    EXPECT_EQ(d.fullscreenKey, "f11");
    RenderSettings r;
    d.applyTo(r);
    EXPECT_FALSE(r.shadows);
    EXPECT_FLOAT_EQ(r.drawDistance, 250.0f);
}

// A preset picks the render scale and the shadows; values beside it override it, and only those
// overrides are written back, so the file keeps saying what the player chose.
TEST_F(DisplaySettingsTest, AQualityPresetPicksScaleAndShadowsAndValuesBesideItOverrideIt) {
    // Each row gives the quality object and what must come of it. High alone sets a 2048 map and
    // scale 1; with renderScale 0.6 beside it only the scale changes. The last row writes the
    // override before the preset and still gets 1 instead of low's 0.5, so the order in the text
    // does not matter.
    struct Case {
        const char* quality;
        bool shadows;
        int mapSize;
        float scale;
    } cases[] = {
        {R"({})", false, 1024, 0.5f},
        {R"({"preset": "low"})", false, 1024, 0.5f},
        {R"({"preset": "medium"})", true, 1024, 0.75f},
        {R"({"preset": "high"})", true, 2048, 1.0f},
        {R"({"preset": "high", "renderScale": 0.6})", true, 2048, 0.6f},
        {R"({"renderScale": 1, "preset": "low"})", false, 1024, 1.0f},
    };
    for (const Case& c : cases) {
        write(std::string(R"({"display": {"quality": )") + c.quality + "}}");
        GameSettings::Loaded l = GameSettings::loadOrCreate(dir.string());
        EXPECT_EQ(l.problem, "") << c.quality;
        const DisplaySettings& d = l.settings.display;
        EXPECT_EQ(d.shadows, c.shadows) << c.quality;
        EXPECT_EQ(d.shadowMapSize, c.mapSize) << c.quality;
        EXPECT_FLOAT_EQ(d.renderScale, c.scale) << c.quality;
        DisplaySettings again;
        // The settings are turned to JSON, read into a fresh object and turned to JSON again; a
        // value lost or added on the way makes the two differ.
        EXPECT_EQ(DisplaySettings::read(d.toJson(), again), "");
        EXPECT_EQ(again.toJson(), d.toJson()) << "written and read back the same: " << c.quality;
        RenderSettings r;
        d.applyTo(r);
        EXPECT_FLOAT_EQ(r.renderScale, c.scale);
    }
}

TEST_F(DisplaySettingsTest, ABadDisplayValueIsNamedOnceAndTheFileStaysAsItIs) {
    // The second member is the dotted path the message must hold, or the quoted key when display
    // itself is not an object. 1024.5 is there because rounding it down would give the valid size
    // 1024.
    struct Case {
        const char* text;
        const char* named;
    } cases[] = {
        {R"({"display": {"resolution": [100, 50]}})", "display.resolution"},
        {R"({"display": {"resolution": "big"}})", "display.resolution"},
        {R"({"display": {"vsync": "yes"}})", "display.vsync"},
        {R"({"display": {"quality": {"shadowMapSize": 99999}}})", "display.quality.shadowMapSize"},
        {R"({"display": {"quality": {"shadowMapSize": 1024.5}}})", "display.quality.shadowMapSize"},
        {R"({"display": {"quality": {"fog": 1}}})", "display.quality.fog"},
        {R"({"display": {"quality": {"renderScale": 0.1}}})", "display.quality.renderScale"},
        {R"({"display": {"quality": {"renderScale": "half"}}})", "display.quality.renderScale"},
        {R"({"display": {"quality": {"preset": "ultra"}}})", "display.quality.preset"},
        {R"({"display": {"quality": {"preset": 2}}})", "display.quality.preset"},
        {R"({"display": {"keys": {"screenshot": ""}}})", "display.keys.screenshot"},
        {R"({"display": {"colour": 1}})", "display.colour"},
        {R"({"display": 7})", "\"display\""},
    };
    for (const Case& c : cases) {
        write(c.text);
        GameSettings::Loaded l = GameSettings::loadOrCreate(dir.string());
        EXPECT_NE(l.problem.find(c.named), std::string::npos) << c.text << " -> " << l.problem;
        EXPECT_NE(l.problem.find("settings.json"), std::string::npos) << l.problem;
        // One bad value drops the whole file's settings: the result equals the defaults in all
        // that toJson writes, not just in the field that was named.
        EXPECT_EQ(l.settings.toJson(), GameSettings::defaults().toJson()) << c.text;
        EXPECT_EQ(read(), c.text) << "left as it is";
    }
}

}  // namespace
}  // namespace binrun
