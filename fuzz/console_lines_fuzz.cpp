// Console lines against the whole game, headless, progress in memory: every line gets one JSON
// answer, never a crash. Commands that write files or would advance minutes of frames are left out,
// so each input stays quick.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "app/console.h"
#include "app/game_app.h"

using namespace binrun;

namespace {

bool allowed(const std::string& line) {
    const size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos) return true;
    const std::string name = line.substr(start, line.find(' ', start) - start);
    if (name == "screenshot" || name == "quit") return false;
    // Time moves a few frames at most per line.
    if (name == "frames" || name == "seconds" || name == "realtime" || name == "autopilot") {
        const std::string arg = line.substr(start + name.size());
        return arg.find_first_not_of(" 0123456789.") == std::string::npos && arg.size() <= 3;
    }
    return true;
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
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    std::string line;
    for (int n = 0; n < 8 && std::getline(in, line); ++n)
        if (allowed(line))
            (void)console->run(line).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return 0;
}
