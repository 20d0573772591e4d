// Console lines against the whole game, headless, progress in memory: every line gets one JSON
// answer, never a crash.
//
// One game serves every input, so an input costs what its lines cost. Building the gameplay scene
// (the city) is what takes time under the sanitizers, a quarter of a second, so the game loads it
// once, with a run of level 1 started, and the lines go to that run. Lines that would load the
// gameplay scene again are left out; the game is put back on it every kResetEvery inputs, which also
// undoes what earlier inputs changed (a paused run, a deactivated object, another scene reached by
// a tap). A finding may therefore depend on the inputs before it: replay the saved input first, and
// if it passes, the lines in the fuzz log before it.
//
// Commands that write files, quit, or take long (many frames, the whole city as JSON) are left out too.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "app/console.h"
#include "app/game_app.h"

using namespace binrun;

namespace {

constexpr int kGameplayScene = 3;
constexpr int kResetEvery = 256;

bool allowed(GameApp& app, const std::string& line) {
    const size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos) return true;
    // The command's name ends at the first space, as the console reads it.
    const size_t space = line.find(' ', start);
    const std::string name = line.substr(start, space - start);
    const std::vector<std::string> words =
        Console::split(space == std::string::npos ? "" : line.substr(space + 1));
    if (name == "screenshot" || name == "quit") return false;
    if (name == "load") {
        long long index = 0;
        return !(words.size() == 1 && parseInteger(words[0], index) && index == kGameplayScene);
    }
    // Time moves half a second at most per line (a frame of the city is milliseconds under the
    // sanitizers); arguments the command refuses still reach it.
    if (name == "frames" || name == "seconds" || name == "realtime") {
        double amount = 0;
        if (words.size() != 1 || !parseNumber(words[0], amount) || amount <= 0) return true;
        // Game time hardly moves while a panel has stopped the clock: seconds would run 100000 frames.
        if (name == "seconds" && app.engine().time().timeScale < 0.5) return false;
        return amount <= (name == "frames" ? 30 : 0.5);
    }
    // The whole city as JSON takes a quarter of a second; a part of it is quick.
    if (name == "tree") return !words.empty();
    return true;
}

// The game on the gameplay scene, a run of level 1 under way.
void startRun(Console& console) {
    for (const char* line :
         {"prefs CURRENTLEVEL1 1", "load 3", "frames 3", "tap /Canvas/ObjectivePanel/Box/OK", "frames 30"})
        (void)console.run(line);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static GameApp* app = [] {
        AppOptions o;
        o.memoryStore = true;
        o.logToStderr = false;
        o.scenesDir = BINRUN_SOURCE_DIR "/scenes";
        return new GameApp(o);
    }();
    static Console* console = new Console(*app);
    static int inputs = 0;
    if (inputs++ % kResetEvery == 0) startRun(*console);

    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    std::string line;
    for (int n = 0; n < 8 && std::getline(in, line); ++n)
        if (allowed(*app, line))
            (void)console->run(line).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return 0;
}
