// The HUD and the fail panel drawn offscreen on a 16:9, a 19.5:9 and a 4:3 screen, each picture
// checked by the layout check at its size and saved beside the test program for a look. Skipped
// where no GLES 3.0 context can be made.

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/render/png_file.h"
#include "support/game_console.h"
#include "support/test_paths.h"

namespace binrun {
namespace {

namespace fs = std::filesystem;

using test::besideTestProgram;

// How far two pixels' colours lie apart, summed over the channels.
int difference(const Rgba8& a, const Rgba8& b) {
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

TEST(ScreenSizes, HudAndFailPanelFitEveryScreenShape) {
    test::GameConsole game;
    auto run = [&](const std::string& line) { return game.run(line); };
    game.startLevelOneRun();
    struct Size {
        int w, h;
    };
    for (const bool failed : {false, true}) {
        if (failed) {
            run("static timeController.time 1");
            run("seconds 1.5");
            run("active /Canvas/RateUs true");
        }
        for (const Size s : {Size{1280, 720}, Size{2340, 1080}, Size{1024, 768}}) {
            const std::string size = std::to_string(s.w) + " " + std::to_string(s.h);
            const std::string name = std::string(failed ? "fail_" : "hud_") + std::to_string(s.w) + "x" +
                                     std::to_string(s.h) + ".png";
            const fs::path shot = besideTestProgram(name);
            run("screen " + size);
            const nlohmann::json answer = game.console.run("screenshot " + shot.string() + " " + size);
            if (answer.contains("error") &&
                answer["error"].get<std::string>().find("offscreen") != std::string::npos)
                GTEST_SKIP() << answer["error"];
            ASSERT_FALSE(answer.contains("error")) << answer.dump();
            EXPECT_EQ(run("layout"), nlohmann::json::array()) << name;

            PngRead read = readPng(shot.string());
            ASSERT_TRUE(read.ok()) << read.error;
            ASSERT_EQ(read.image.width(), s.w);
            ASSERT_EQ(read.image.height(), s.h);
            // The button the player needs most is drawn where the UI says it is: its middle is the
            // icon, not the world around it.
            const std::string button = failed ? "/Canvas/Panels/Fail/Box/Restart" : "/Canvas/Controls/Pause";
            const nlohmann::json r = run("ui " + button)[0]["rect"];
            const int x = int(r[0].get<double>() + r[2].get<double>() / 2);
            const int y = int(r[1].get<double>() + r[3].get<double>() / 2);
            const int outside = std::min(s.w - 1, int(r[0].get<double>() + r[2].get<double>()) + 12);
            EXPECT_GT(difference(read.image.at(x, y), read.image.at(outside, y)), 40)
                << name << " " << button;
        }
    }
}

}  // namespace
}  // namespace binrun
