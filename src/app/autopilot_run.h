#pragma once
// The autopilot run mode: whole garbage runs played by the autopilot at full speed, one JSON line
// per run, and the attract mode in a window.

#include <functional>
#include <nlohmann/json.hpp>
#include <ostream>

#include "app/game_app.h"

namespace binrun {

// Where a run stands, after each frame.
struct AutopilotRunProgress {
    double gameSeconds = 0;    // of this run
    double countdownLeft = 0;  // the level's clock
    int loads = 0;
};

struct AutopilotRunOptions {
    int level = 1;  // the stored level of mode 1, which is the garbage run's game type
    int runs = 1;
    uint64_t seed = 1;  // run k plays with seed + k
    // Game logic runs ten times a second here while physics keeps its 0.02 s steps, so a whole run
    // takes a fraction of the wall time of 1/60 s frames and drives the same way (the fixed steps
    // decide the truck's path; the dwell and the sequences end at most a frame later).
    double frameSeconds = 0.1;
    double maxGameSeconds = 3600;                               // a run that never ends stops here
    std::function<void(const AutopilotRunProgress&)> progress;  // optional, after every frame
};

// Plays one run from the gameplay scene's load to its game over: the objective is confirmed as a
// player would, then the autopilot drives. The result line: run, seed, gameType, loads, bestScore,
// cashBefore, cashAfter, gameSeconds, wallSeconds, speedUp, stuck, failPanel; or {"error": ...}.
nlohmann::json playAutopilotRun(GameApp& app, const AutopilotRunOptions& options, int run);
// Plays options.runs runs, printing one line each. Returns the process exit code.
int runAutopilot(GameApp& app, const AutopilotRunOptions& options, std::ostream& out);

// The attract mode in a window: the gameplay scene of `level` with the autopilot at the wheel, run
// after run. Made in place of loading the first scene; afterFrame() after every frame.
class AttractMode {
  public:
    AttractMode(GameApp& app, int level);
    void afterFrame();
    int menuTaps() const { return menuTaps_; }  // runs left through the score panel's Menu button

  private:
    // Presses the next button of the way from the main menu into a run, a second apart, so that a
    // person watching sees the game played from its menus.
    void pressNext(const std::vector<std::string>& buttons);

    GameApp& app_;
    int level_;
    int scene_ = -1;         // the scene the steps below belong to
    size_t step_ = 0;        // buttons of this scene pressed so far
    double stepSince_ = 0;   // unscaled time of the last press (or of entering the scene)
    double overSince_ = -1;  // unscaled time at which the shown run ended
    int menuTaps_ = 0;
};

}  // namespace binrun
