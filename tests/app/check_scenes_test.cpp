// The scene check reads every level of a scene, though the file keeps all but one inactive: a level
// with dialogue points and no dialogue group is reported, named by level.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/run_modes.h"
#include "platform/core/json_text.h"

using namespace binrun;

namespace {

namespace fs = std::filesystem;

// The fixture scene (three levels, a dialogue point in level 2) with `groups` dialogue groups and, if
// asked, an empty bike pursuit in level 3; the check's report.
std::string checkWithDialogueGroups(int groups, bool bikesInLevel3 = false) {
    std::ifstream in(std::string(BINRUN_SOURCE_DIR) + "/tests/app/fixtures/dialogue_levels_scene.json");
    nlohmann::json scene = nlohmann::json::parse(in);
    nlohmann::json& list = scene["objects"][2]["children"][0]["children"];
    list = nlohmann::json::array();
    for (int k = 1; k <= groups; ++k) list.push_back({{"name", "Level" + std::to_string(k)}});
    if (bikesInLevel3)
        scene["objects"][1]["children"][2]["children"] = {
            {{"name", "Bikes"}, {"components", {{{"type", "controllerBikes"}}}}}};

    const fs::path dir = fs::temp_directory_path() / ("binrun_check_scenes_" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "build.json") << R"({"scenes": ["0_levels.json"]})";
    std::ofstream(dir / "0_levels.json") << scene.dump(1);
    AppOptions o;
    o.memoryStore = true;
    o.logToStderr = false;
    o.scenesDir = dir.string();
    std::ostringstream report;
    {
        GameApp app(o);
        const int bad = checkScenes(app, report);
        report << "bad " << bad << "\n";
    }
    fs::remove_all(dir);
    return report.str();
}

TEST(CheckScenes, ALevelWithDialoguePointsNeedsItsDialogueGroup) {
    const std::string missing =
        "FAIL 0 moduleAfterEffects on /Feedback: parentSimpleDialouges has 1 dialogue groups, none for level "
        "2; its dialogue bar will not show\n";
    struct Case {
        int groups;
        bool reported;
    };
    // Level 3 has no dialogue point: two groups are enough.
    for (Case c : {Case{1, true}, Case{2, false}, Case{3, false}}) {
        const std::string report = checkWithDialogueGroups(c.groups);
        EXPECT_EQ(report.find(missing) != std::string::npos, c.reported) << c.groups << " groups:\n"
                                                                         << report;
        EXPECT_NE(report.find(c.reported ? "bad 1\n" : "bad 0\n"), std::string::npos) << report;
        const std::string line = "0 0_levels.json (" + std::to_string(9 + c.groups) + " objects)";
        EXPECT_NE(report.find(line), std::string::npos) << "every object counted, active or not:\n" << report;
    }
}

TEST(CheckScenes, ABikePursuitIsCheckedForTheLevelWhoseGroupHoldsIt) {
    const std::string report = checkWithDialogueGroups(2, true);
    EXPECT_NE(report.find("FAIL 0 /Levels/Level3/Bikes: controllerBikes.lDesigner is not set\n"),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("level 3 needs 1 bikes there"), std::string::npos) << report;
    EXPECT_EQ(report.find("level 1 needs"), std::string::npos) << report;
    EXPECT_EQ(report.find("level 2 needs"), std::string::npos) << report;
}

}  // namespace
