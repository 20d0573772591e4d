// The garbage run in the real gameplay scene with the autopilot driving: one frame of the game
// (logic and physics: a 1/60 s frame, which runs a 0.02 s physics step most of the time), and the
// autopilot's whole 180 s run (game type 1); and a frame of level 12's bike pursuit (two bikes on
// their paths, the HUD's tweens, the truck hunting them).

#include <benchmark/benchmark.h>

#include "app/autopilot.h"
#include "app/autopilot_run.h"
#include "app/game_app.h"
#include "level_run/gameUIController.h"
#include "progress/playerPrefz.h"
#include "vehicles/controllerBikes.h"

using namespace binrun;

namespace {

AppOptions benchOptions() {
    AppOptions o;
    o.memoryStore = true;
    o.logToStderr = false;
    o.scenesDir = std::string(BINRUN_SOURCE_DIR) + "/scenes";
    return o;
}

// The gameplay scene on `level`, objective confirmed, the autopilot driving for 300 frames.
void benchGameplayFrame(benchmark::State& state, int level) {
    GameApp app(benchOptions());
    playerPrefz::setCurrentLevel(1, level);  // game type 1
    if (!app.loadScene(3).empty()) {
        state.SkipWithError("the gameplay scene does not load");
        return;
    }
    gameUIController::instance->OK_gameplayStart();
    attachAutopilot(app.engine());
    for (int i = 0; i < 300; ++i) app.frame();  // under way
    if (level > 8 && (!controllerBikes::instance || controllerBikes::instance->activeBikes.size() != 2)) {
        state.SkipWithError("the bike level did not start its two bikes");
        return;
    }
    // 6,000 frames are 100 s of game time: the 180 s countdown is still running at the end.
    for (auto _ : state) app.frame();
    state.SetItemsProcessed(state.iterations());
}

void BM_GameplayFrameWithAutopilot(benchmark::State& state) {
    benchGameplayFrame(state, 1);
}
BENCHMARK(BM_GameplayFrameWithAutopilot)->Unit(benchmark::kMicrosecond)->Iterations(6000);

// 6,000 frames are 100 s: level 12's countdown (at least 120 s) still runs, and the bikes that the
// autopilot has not brought down keep riding their paths.
void BM_BikePursuitFrameLevel12(benchmark::State& state) {
    benchGameplayFrame(state, 12);
}
BENCHMARK(BM_BikePursuitFrameLevel12)->Unit(benchmark::kMicrosecond)->Iterations(6000);

void BM_WholeAutopilotRun(benchmark::State& state) {
    GameApp app(benchOptions());
    AutopilotRunOptions o;
    int run = 0;
    for (auto _ : state) {
        const nlohmann::json r = playAutopilotRun(app, o, run++);
        state.counters["loads"] = r.value("loads", 0);
        state.counters["speedUp"] = r.value("speedUp", 0.0);
    }
}
BENCHMARK(BM_WholeAutopilotRun)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
