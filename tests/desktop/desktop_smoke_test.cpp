// The game as a player starts it, run as its own program: the main menu drawn offscreen (SDL's
// offscreen driver), then under Xvfb with real input events (xdotool): a click on Play reaches the
// level selection, Levels and level 1 open the shop, F12 saves a screenshot into the data folder, and
// closing the game (SIGTERM, as a window manager's quit arrives) leaves it cleanly. The gameplay scene
// after 5 s of autopilot is taken once the build has it. Skipped where the tools are missing.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "platform/render/png_file.h"
#include "support/test_paths.h"

namespace binrun {
namespace {

namespace fs = std::filesystem;
using test::onPath;
using test::readText;

fs::path programDir() {
    std::error_code ec;
    const auto exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::current_path() : exe.parent_path();
}

std::size_t distinctColours(const PixelImage& img) {
    std::set<std::uint32_t> colours;
    for (int y = 0; y < img.height(); y += 2)
        for (int x = 0; x < img.width(); x += 2) {
            const Rgba8 p = img.at(x, y);
            colours.insert((p.r >> 3) << 10 | (p.g >> 3) << 5 | (p.b >> 3));
        }
    return colours.size();
}

// Pixels of the white text (its shadow aside) inside [x0, x1) x [y0, y1) of a 1280 x 720 picture.
int whitePixels(const PixelImage& img, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const Rgba8 p = img.at(x, y);
            n += p.r > 235 && p.g > 235 && p.b > 235;
        }
    return n;
}

PixelImage readShot(const fs::path& p) {
    PngRead r = readPng(p.string());
    EXPECT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.image.width(), 1280);
    EXPECT_EQ(r.image.height(), 720);
    return r.image;
}

class DesktopSmokeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        binrun_ = programDir() / "binrun";
        if (!fs::exists(binrun_)) GTEST_SKIP() << "no binrun beside the tests";
        dir_ = fs::temp_directory_path() / ("binrun_smoke_" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path binrun_, dir_;
};

TEST_F(DesktopSmokeTest, MainMenuIsDrawnWithItsTitleAndButtons) {
    const fs::path shot = dir_ / "menu.png";
    const std::string cmd = "cd '" + std::string(BINRUN_SOURCE_DIR) + "' && SDL_VIDEODRIVER=offscreen '" +
                            binrun_.string() + "' --data-dir '" + dir_.string() + "' --screenshot '" +
                            shot.string() + "' --seconds 2.5 > '" + (dir_ / "out.txt").string() + "' 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << readText(dir_ / "out.txt");
    const std::string log = readText(dir_ / "binrun.log");
    if (log.find("cannot open the game window") != std::string::npos) GTEST_SKIP() << log;
    EXPECT_NE(log.find("scene 1 first drawn"), std::string::npos) << log;
    const PixelImage img = readShot(shot);
    EXPECT_GT(distinctColours(img), 40u);
    EXPECT_GT(whitePixels(img, 400, 50, 880, 170), 3000) << "the title \"BIN RUN\"";
    EXPECT_GT(whitePixels(img, 880, 250, 1000, 295), 150) << "the Play button's label";
    EXPECT_TRUE(fs::exists(dir_ / "settings.json")) << "written with the defaults on first start";
}

TEST_F(DesktopSmokeTest, ClickOnPlayReachesLevelSelectionAndTheShop) {
    if (!onPath("xvfb-run") || !onPath("xdotool")) GTEST_SKIP() << "needs xvfb-run and xdotool";
    // Waits for a log line (up to 10 s), then acts as the player.
    const std::string script = R"SH(
B="$1"; D="$2"; LOG="$D/binrun.log"
waitfor() { for i in $(seq 100); do grep -q "$1" "$LOG" 2>/dev/null && return 0; sleep 0.1; done; echo "no \"$1\""; return 1; }
shots() { ls "$D/screenshots" 2>/dev/null | wc -l; }
shoot() { n=$(shots); xdotool windowfocus --sync "$W" key F12; for i in $(seq 50); do [ "$(shots)" -gt "$n" ] && break; sleep 0.1; done; ls -t "$D/screenshots" | head -1 > "$D/$1"; }
"$B" --data-dir "$D" > "$D/out.txt" 2>&1 & pid=$!
waitfor "scene 1 first drawn" || { kill $pid; exit 2; }
W=$(xdotool search --sync --name "^Bin Run$" | head -1)
xdotool mousemove --window "$W" 890 272 click 1
waitfor "scene 2 first drawn" || { kill $pid; exit 3; }
sleep 0.3; shoot levels.txt
xdotool mousemove --window "$W" 640 300 click 1; sleep 0.3
xdotool mousemove --window "$W" 340 200 click 1; sleep 0.5
shoot shop.txt
kill -TERM $pid; wait $pid; echo "exit $?" > "$D/exit.txt"
)SH";
    std::ofstream(dir_ / "play.sh") << script;
    const std::string cmd = "cd '" + std::string(BINRUN_SOURCE_DIR) +
                            "' && xvfb-run -a -s '-screen 0 1280x720x24' bash '" +
                            (dir_ / "play.sh").string() + "' '" + binrun_.string() + "' '" + dir_.string() +
                            "' > '" + (dir_ / "script.txt").string() + "' 2>&1";
    const int status = std::system(cmd.c_str());
    ASSERT_EQ(status, 0) << readText(dir_ / "script.txt") << readText(dir_ / "binrun.log");
    EXPECT_EQ(readText(dir_ / "exit.txt"), "exit 0\n") << "a quit from outside closes the game cleanly";

    auto shotNamed = [&](const char* list) {
        std::string name = readText(dir_ / list);
        while (!name.empty() && name.back() == '\n') name.pop_back();
        return dir_ / "screenshots" / name;
    };
    const PixelImage levels = readShot(shotNamed("levels.txt"));
    EXPECT_GT(distinctColours(levels), 30u);
    EXPECT_GT(whitePixels(levels, 400, 80, 880, 140), 2000) << "the title \"Choose a mode\"";
    const PixelImage shop = readShot(shotNamed("shop.txt"));
    EXPECT_GT(distinctColours(shop), 30u);
    EXPECT_GT(whitePixels(shop, 520, 30, 760, 90), 1000) << "the shop's title";
    EXPECT_GT(whitePixels(shop, 780, 560, 900, 600), 150) << "the shop's Play label";
}

// Taken once the build lists the gameplay scene (build index 3): the autopilot presses through the
// menus (about 5 s) and drives level 1 in the window for 5 s more; the picture holds the city and the
// HUD's countdown.
TEST_F(DesktopSmokeTest, GameplayAfterFiveSecondsOfAutopilot) {
    const std::string build = readText(fs::path(BINRUN_SOURCE_DIR) / "scenes" / "build.json");
    if (std::count(build.begin(), build.end(), ',') < 3)
        GTEST_SKIP() << "no gameplay scene in this build yet";
    const fs::path shot = dir_ / "gameplay.png";
    const std::string cmd = "cd '" + std::string(BINRUN_SOURCE_DIR) + "' && SDL_VIDEODRIVER=offscreen '" +
                            binrun_.string() + "' --data-dir '" + dir_.string() +
                            "' --autopilot --level 1 --screenshot '" + shot.string() + "' --seconds 11 > '" +
                            (dir_ / "out.txt").string() + "' 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << readText(dir_ / "out.txt");
    EXPECT_NE(readText(dir_ / "out.txt").find("scene 3 first drawn"), std::string::npos) << "reached the run";
    const PixelImage img = readShot(shot);
    EXPECT_GT(distinctColours(img), 150u) << "the city, not a flat sky";
    EXPECT_GT(whitePixels(img, 540, 0, 740, 90), 200) << "the countdown at the top centre";
}

// Bike levels are finished by the autopilot headless, as a player would: every biker rammed down
// within the countdown. One and two bikes, health 1 to 3, bikes from 6 to 8.5 m/s; the seeds are
// ones the autopilot used to lose (it lost the second bike after being pushed off its line; on level 12
// seed 1 it stood pressed against the bike, no hits, and gave up a turn round half way).
struct BikeRun {
    int level;
    int seed;
    int bikes;
};

class AutopilotBikeLevel : public DesktopSmokeTest, public ::testing::WithParamInterface<BikeRun> {};

TEST_P(AutopilotBikeLevel, IsPassedWithEveryBikerDown) {
    const BikeRun run = GetParam();
    const std::string cmd = "cd '" + std::string(BINRUN_SOURCE_DIR) + "' && '" + binrun_.string() +
                            "' --headless --autopilot --level " + std::to_string(run.level) + " --seed " +
                            std::to_string(run.seed) + " --data-dir '" + dir_.string() + "' > '" +
                            (dir_ / "out.txt").string() + "' 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << readText(dir_ / "out.txt");
    const std::string out = readText(dir_ / "out.txt");
    EXPECT_NE(out.find("\"bikesDown\":" + std::to_string(run.bikes)), std::string::npos) << out;
    EXPECT_NE(out.find("\"passed\":true"), std::string::npos) << out;
}

INSTANTIATE_TEST_SUITE_P(Levels, AutopilotBikeLevel,
                         ::testing::Values(BikeRun{3, 1, 1}, BikeRun{6, 1, 1}, BikeRun{9, 2, 2},
                                           BikeRun{12, 1, 2}, BikeRun{17, 2, 2}, BikeRun{20, 2, 2}),
                         [](const ::testing::TestParamInfo<BikeRun>& i) {
                             return "Level" + std::to_string(i.param.level) + "Seed" +
                                    std::to_string(i.param.seed);
                         });

}  // namespace
}  // namespace binrun
