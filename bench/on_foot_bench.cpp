// The on-foot levels: a frame of level 7 headless (logic, the figure's animation and IK, physics with
// the walking character's sweeps) while the autopilot walks, and whole walks of levels 7 and 8.

#include <benchmark/benchmark.h>

#include "app/autopilot_run.h"
#include "app/game_app.h"
#include "app/walk_autopilot.h"
#include "level_run/gameController.h"
#include "level_run/gameUIController.h"
#include "progress/playerPrefz.h"

namespace binrun {
namespace {

AppOptions onFootOptions() {
    AppOptions o;
    o.memoryStore = true;
    o.logToStderr = false;
    o.scenesDir = std::string(BINRUN_SOURCE_DIR) + "/scenes";
    return o;
}

void BM_OnFootLevel7Frame(benchmark::State& state) {
    GameApp app(onFootOptions());
    playerPrefz::setCurrentLevel(1, 7);
    if (!app.loadScene(3).empty()) {
        state.SkipWithError("the gameplay scene does not load");
        return;
    }
    gameUIController::instance->OK_gameplayStart();
    attachWalkAutopilot(app.engine());
    int frames = 0;
    for (auto _ : state) {
        app.frame(1.0 / 60.0);
        // The walk to the vacuum takes about 400 frames; start again before it is over.
        if (++frames == 300) {
            state.PauseTiming();
            app.loadScene(3);
            app.frame(1.0 / 60.0);
            gameUIController::instance->OK_gameplayStart();
            attachWalkAutopilot(app.engine());
            frames = 0;
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OnFootLevel7Frame)->Unit(benchmark::kMicrosecond)->Iterations(3000);

void BM_OnFootWholeWalk(benchmark::State& state) {
    GameApp app(onFootOptions());
    AutopilotRunOptions o;
    o.level = static_cast<int>(state.range(0));
    int run = 0;
    for (auto _ : state) {
        const nlohmann::json r = playAutopilotRun(app, o, run++);
        state.counters["passed"] = r.value("passed", false) ? 1 : 0;
        state.counters["speedUp"] = r.value("speedUp", 0.0);
    }
}
BENCHMARK(BM_OnFootWholeWalk)->Arg(7)->Arg(8)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace binrun
