#pragma once
// The autopilot run mode: whole garbage runs played by the autopilot at full speed, one JSON line
// per run, and the console's `autopilot` command.

#include <nlohmann/json.hpp>
#include <ostream>

#include "app/game_app.h"

namespace binrun {

class Console;

struct AutopilotRunOptions {
    int level = 1;  // the stored level of mode 1, which is the garbage run's game type
    int runs = 1;
    uint64_t seed = 1;  // run k plays with seed + k
    double frameSeconds = 1.0 / 60.0;
    double maxGameSeconds = 3600;  // a run that never ends stops here
};

// Plays one run from the gameplay scene's load to its game over: the objective is confirmed as a
// player would, then the autopilot drives. The result line: run, seed, gameType, loads, bestScore,
// cashBefore, cashAfter, gameSeconds, wallSeconds, speedUp, stuck, failPanel; or {"error": ...}.
nlohmann::json playAutopilotRun(GameApp& app, const AutopilotRunOptions& options, int run);
// Plays options.runs runs, printing one line each. Returns the process exit code.
int runAutopilot(GameApp& app, const AutopilotRunOptions& options, std::ostream& out);

void addAutopilotCommands(Console& console);

}  // namespace binrun
