// A player's own run recorded in the window: under Xvfb with real mouse clicks and key presses
// (xdotool) through the menus into level 1, the truck driven by the arrow keys, the window closed; the
// replay file then plays back headless to the same state hash every second. This is the way a
// player's bug report becomes a test. Skipped where the tools are missing.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/replay_file.h"
#include "support/test_paths.h"

namespace binrun {
namespace {

namespace fs = std::filesystem;
using test::onPath;
using test::readText;

TEST(ReplayWindow, APlayersRunInTheWindowReplaysHeadlessToTheSameHashes) {
    std::error_code ec;
    const fs::path binrun = fs::read_symlink("/proc/self/exe", ec).parent_path() / "binrun";
    if (ec || !fs::exists(binrun)) GTEST_SKIP() << "no binrun beside the tests";
    if (!onPath("xvfb-run") || !onPath("xdotool")) GTEST_SKIP() << "needs xvfb-run and xdotool";
    const fs::path dir = fs::temp_directory_path() / ("binrun_replay_window_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // Waits for a log line (up to 10 s), then acts as the player: Play, Levels, level 1, the shop's
    // Play, the objective's OK, then drives with the arrow keys.
    const std::string script = R"SH(
B="$1"; D="$2"; LOG="$D/binrun.log"
waitfor() { for i in $(seq 100); do grep -q "$1" "$LOG" 2>/dev/null && return 0; sleep 0.1; done; echo "no \"$1\""; return 1; }
"$B" --data-dir "$D" --record "$D/player.replay" > "$D/out.txt" 2>&1 & pid=$!
waitfor "scene 1 first drawn" || { kill $pid; exit 2; }
W=$(xdotool search --sync --name "^Bin Run$" | head -1)
click() { xdotool mousemove --window "$W" "$1" "$2" click 1; sleep 0.5; }
click 890 272
waitfor "scene 2 first drawn" || { kill $pid; exit 3; }
sleep 0.3; click 640 300; click 340 200; click 840 580
waitfor "scene 3 first drawn" || { kill $pid; exit 4; }
sleep 0.5; click 640 502
xdotool windowfocus --sync "$W" keydown Up; sleep 2.5
xdotool keydown Right; sleep 0.6; xdotool keyup Right; sleep 1.5; xdotool keyup Up; sleep 1
kill -TERM $pid; wait $pid; echo "exit $?" > "$D/exit.txt"
)SH";
    std::ofstream(dir / "play.sh") << script;
    const std::string cmd = "cd '" + std::string(BINRUN_SOURCE_DIR) +
                            "' && xvfb-run -a -s '-screen 0 1280x720x24' bash '" +
                            (dir / "play.sh").string() + "' '" + binrun.string() + "' '" + dir.string() +
                            "' > '" + (dir / "script.txt").string() + "' 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << readText(dir / "script.txt") << readText(dir / "binrun.log");
    EXPECT_EQ(readText(dir / "exit.txt"), "exit 0\n");

    ReplayFile recorded;
    ASSERT_EQ(ReplayFile::read((dir / "player.replay").string(), recorded), "");
    EXPECT_TRUE(recorded.ended) << "closing the window ends the file";
    int keys = 0, clicks = 0;
    for (const ReplayStep& s : recorded.steps) {
        keys += !s.dt && s.event.kind == InputEvent::Kind::Key &&
                (s.event.name == "up" || s.event.name == "right");
        clicks +=
            !s.dt && s.event.kind == InputEvent::Kind::UiPointer && s.event.phase == InputEvent::Phase::Up;
    }
    EXPECT_EQ(keys, 4) << "up and right, down and up";
    EXPECT_GE(clicks, 5) << "the mouse's clicks reach the UI";
    ASSERT_GE(recorded.hashes.size(), 8u);
    EXPECT_NE(recorded.hashes.back().shown.value("truck", nlohmann::json()), nlohmann::json())
        << "the run was reached";

    const std::string replay = "'" + binrun.string() + "' --replay '" + (dir / "player.replay").string() +
                               "' > '" + (dir / "replay.txt").string() + "' 2>&1";
    EXPECT_EQ(std::system(replay.c_str()), 0) << readText(dir / "replay.txt");
    EXPECT_NE(readText(dir / "replay.txt").find("\"result\":\"same\""), std::string::npos)
        << readText(dir / "replay.txt");
    fs::remove_all(dir);
}

}  // namespace
}  // namespace binrun
