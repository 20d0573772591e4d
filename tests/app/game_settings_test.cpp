/*
 * Loads settings.json from a fresh temporary folder under many contents and checks the values
 * returned, the problem text and what is left on disk. A missing file is created from the
 * defaults, a good one is merged over them, and a bad or unreadable one gives the defaults with a
 * message and is not rewritten. The last tests start the whole game on the same folder, to see the
 * values reach the device and the input map and a bad file logged once.
 */
#include "app/game_settings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/game_app.h"

using namespace binrun;
namespace fs = std::filesystem;

namespace {

struct GameSettingsTest : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("binrun_settings_test_" + std::to_string(getpid()));
    fs::path file = dir / "settings.json";
    void SetUp() override {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    // Both ends use binary mode so that line ends are not translated and read gives back exactly
    // the bytes written.
    void write(const std::string& text) { std::ofstream(file, std::ios::binary) << text; }
    std::string read() {
        std::ifstream in(file, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Compared through JSON, so a new field is covered as soon as toJson writes it.
    static bool sameAsDefaults(const GameSettings& s) {
        return s.toJson() == GameSettings::defaults().toJson();
    }
};

TEST_F(GameSettingsTest, FirstStartWritesTheDefaultsAndReadsThemBack) {
    GameSettings::Loaded first = GameSettings::loadOrCreate(dir.string());
    EXPECT_EQ(first.problem, "");
    EXPECT_TRUE(sameAsDefaults(first.settings));
    EXPECT_EQ(nlohmann::json::parse(read()), GameSettings::defaults().toJson());
    EXPECT_FALSE(fs::exists(dir / "settings.json.new"));

    GameSettings::Loaded again = GameSettings::loadOrCreate(dir.string());
    EXPECT_EQ(again.problem, "");
    EXPECT_TRUE(sameAsDefaults(again.settings));
}

TEST_F(GameSettingsTest, ValuesInTheFileAreUsedAndMissingOnesTakeTheDefaults) {
    write(R"({"storeHost": "store.example.org", "developerIdAndroid": "Tiny & Co"})");
    GameSettings::Loaded l = GameSettings::loadOrCreate(dir.string());
    EXPECT_EQ(l.problem, "");
    EXPECT_EQ(l.settings.storeHost, "store.example.org");
    EXPECT_EQ(l.settings.developerIdAndroid, "Tiny & Co");
    EXPECT_EQ(l.settings.developerIdIOS, GameSettings::defaults().developerIdIOS);
    EXPECT_EQ(l.settings.packageId, "org.binrun.game");
}

TEST_F(GameSettingsTest, ABadFileGivesOneMessageTheDefaultsAndStaysAsItIs) {
    struct Case {
        std::string text, says;
    };
    // The second text is a piece of the message. 1e999 is past a double's range and fails in the
    // parser at column 29, where the number starts; 4294967616 parses, but is 2^32 + 320 and would
    // pass for a width of 320 if cut to 32 bits. The host rows each break the plain name in one
    // way: a path, a scheme, a port, a user, a leading hyphen, an empty label.
    const Case cases[] = {
        {"{\"storeHost\": \"play.google.com\",\n  oops}", ".json:2:"},
        {"", "syntax error"},
        {R"({"display": {"resolution": [1e999, 720]}})", "settings.json:1:29: number overflow"},
        {R"({"display": {"resolution": [4294967616, 720]}})", "resolution"},
        {"[\"play.google.com\"]", "expected an object"},
        {R"({"storeHost": 5})", "\"storeHost\" must be a non-empty string"},
        {R"({"packageId": ""})", "\"packageId\" must be a non-empty string"},
        {R"({"storehost": "play.google.com"})", "unknown setting \"storehost\""},
        {R"({"storeHost": "evil.example/redirect?to="})", "plain host name"},
        {R"({"storeHost": "https://play.google.com"})", "plain host name"},
        {R"({"storeHost": "play.google.com:8080"})", "plain host name"},
        {R"({"storeHost": "me@evil.example"})", "plain host name"},
        {R"({"storeHost": "-bad.example"})", "plain host name"},
        {R"({"storeHost": "a..b"})", "plain host name"},
    };
    for (const Case& c : cases) {
        write(c.text);
        GameSettings::Loaded l = GameSettings::loadOrCreate(dir.string());
        EXPECT_NE(l.problem.find(file.string()), std::string::npos) << c.text << " -> " << l.problem;
        EXPECT_NE(l.problem.find(c.says), std::string::npos) << c.text << " -> " << l.problem;
        EXPECT_NE(l.problem.find("left as it is"), std::string::npos) << l.problem;
        EXPECT_TRUE(sameAsDefaults(l.settings)) << c.text;
        EXPECT_EQ(read(), c.text);
    }
}

// The path exists but cannot be read as a file, which must not be taken for a first start:
// creating the defaults there would replace what the player has.
TEST_F(GameSettingsTest, AnUnreadableFileIsReportedNotReplaced) {
    fs::create_directories(file);  // a folder where the file should be
    GameSettings::Loaded l = GameSettings::loadOrCreate(dir.string());
    EXPECT_NE(l.problem.find("cannot read"), std::string::npos) << l.problem;
    EXPECT_TRUE(sameAsDefaults(l.settings));
    EXPECT_TRUE(fs::is_directory(file));
}

TEST_F(GameSettingsTest, TheGameAppliesTheFileAndLogsABadOneOnce) {
    AppOptions o;
    o.logToStderr = false;
    o.dataDir = dir.string();
    write(R"({"storeHost": "store.example.org", "developerIdAndroid": "Tiny Games"})");
    {
        // The block ends the first game before the file is broken, so the second one starts afresh
        // on the same folder.
        GameApp app(o);
        EXPECT_EQ(app.engine().device().storeHost, "store.example.org");
        EXPECT_EQ(app.engine().device().developerIdAndroid, "Tiny Games");
    }
    write("{broken");
    GameApp app(o);
    EXPECT_EQ(app.engine().device().storeHost, "play.google.com");
    // Exactly one line may name the file: zero would hide the problem, two would repeat it.
    int mentions = 0;
    for (const std::string& line : app.log().lines())
        mentions += line.find("settings.json") != std::string::npos;
    EXPECT_EQ(mentions, 1);
    EXPECT_EQ(read(), "{broken");
}

TEST_F(GameSettingsTest, FirstStartWritesTheControlsForThePlayerToEditAndTheGameReadsThemBack) {
    AppOptions o;
    o.logToStderr = false;
    o.dataDir = dir.string();
    const fs::path controls = dir / "input.json";
    {
        GameApp app(o);
        ASSERT_TRUE(fs::exists(controls));
        EXPECT_FALSE(fs::exists(dir / "input.json.new"));
        std::ifstream in(controls);
        const nlohmann::json doc = nlohmann::json::parse(in);
        EXPECT_EQ(doc["bindings"], app.engine().input().map().toJson());
        EXPECT_EQ(doc["bindings"]["Back"], nlohmann::json::array({"key:escape", "pad:back"}));
    }
    // The player remaps the brake; the next start keeps their file and uses it.
    std::ofstream(controls) << R"({"bindings": {"Brake": ["key:b"]}})";
    // Brake's list is replaced, not extended, and the file keeps its single binding: the defaults
    // for the other actions are not written into it.
    GameApp app(o);
    EXPECT_EQ(app.engine().input().map().toJson()["Brake"], nlohmann::json::array({"key:b"}));
    std::ifstream in(controls);
    EXPECT_EQ(nlohmann::json::parse(in)["bindings"].size(), 1u);
}

}  // namespace
