// The garbage run in the real gameplay scene with the autopilot driving: one frame of the game
// (logic and physics: a 1/60 s frame, which runs a 0.02 s physics step most of the time), and the
// autopilot's whole 180 s run (game type 1).

#include <benchmark/benchmark.h>

#include "app/autopilot.h"
#include "app/autopilot_run.h"
#include "app/game_app.h"
#include "level_run/gameUIController.h"
#include "progress/playerPrefz.h"

using namespace binrun;

namespace {

AppOptions benchOptions() {
    AppOptions o;
    o.memoryStore = true;
    o.logToStderr = false;
    o.scenesDir = std::string(BINRUN_SOURCE_DIR) + "/scenes";
    return o;
}

void BM_GameplayFrameWithAutopilot(benchmark::State& state) {
    GameApp app(benchOptions());
    playerPrefz::setCurrentLevel(1, 1);
    if (!app.loadScene(3).empty()) {
        state.SkipWithError("the gameplay scene does not load");
        return;
    }
    gameUIController::instance->OK_gameplayStart();
    attachAutopilot(app.engine());
    for (int i = 0; i < 300; ++i) app.frame();  // under way
    // 6,000 frames are 100 s of game time: the 180 s countdown is still running at the end.
    for (auto _ : state) app.frame();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GameplayFrameWithAutopilot)->Unit(benchmark::kMicrosecond)->Iterations(6000);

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
