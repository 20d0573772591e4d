#pragma once
// The ways binrun runs: scene check, console script, autopilot, headless run, window.

#include <optional>
#include <string>

#include "app/game_app.h"

namespace binrun {

struct RunOptions {
    AppOptions app;
    bool headless = false;
    std::optional<long> frames;
    std::optional<double> seconds;
    std::optional<long long> seed;
    bool checkScenes = false;
    std::string execFile;
    bool strict = false;
    bool autopilot = false;
    int level = 1;
    int runs = 1;
    std::string screenshot;
    std::string recordFile;  // write the run to this replay file
    bool force = false;      // with recordFile: replace an existing file
    std::string replayFile;  // play this replay file back headless
};

int runGame(RunOptions& options);
// Loads every scene of the build list; prints one line per scene. Returns the number of bad scenes.
int checkScenes(GameApp& app, std::ostream& out);

}  // namespace binrun
