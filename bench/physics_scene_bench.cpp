// The physics benchmark scene (bench/scenes, made by tools/bench_scene.py) through the whole engine:
// the physics system's step with its components, a whole frame, and the queries game code makes.
//
//   build/release/binrun_bench --benchmark_filter='BenchScene|PhysicsQuery'
//
// The whole run, 3,000 physics steps, is timed by the console's "ms":
//   printf 'load 0\nseconds 60\n' | build/release/binrun --headless --scenes bench/scenes --exec -

#include <benchmark/benchmark.h>

#include <memory>

#include "app/game_app.h"
#include "platform/physics/physics.h"

namespace binrun {
namespace {

std::unique_ptr<GameApp> benchScene(int buildIndex) {
    AppOptions o;
    o.memoryStore = true;
    o.logToStderr = false;
    o.scenesDir = std::string(BINRUN_SOURCE_DIR) + "/bench/scenes";
    auto app = std::make_unique<GameApp>(o);
    app->loadScene(buildIndex);
    for (int i = 0; i < 200; ++i) app->frame();  // the truck is up to speed and circling
    return app;
}

int buildIndexFor(int blocks) {
    return blocks == 2000 ? 0 : 1;
}

// One physics step as the engine runs it: bodies follow their objects, the world steps, poses are
// written back and the contact reports go to the components.
void BM_BenchSceneStep(benchmark::State& state) {
    auto app = benchScene(buildIndexFor(static_cast<int>(state.range(0))));
    Engine& engine = app->engine();
    PhysicsSystem& physics = *engine.system<PhysicsSystem>();
    const auto before = physics.stats().reportsDelivered;
    for (auto _ : state) physics.fixedStep(engine);
    state.counters["reports/step"] =
        benchmark::Counter(double(physics.stats().reportsDelivered - before) / state.iterations());
}
BENCHMARK(BM_BenchSceneStep)->Arg(2000)->Arg(200)->ArgName("blocks")->Unit(benchmark::kMicrosecond);

// A whole engine frame holding exactly one physics step (every component pass, audio, the camera).
void BM_BenchSceneFrame(benchmark::State& state) {
    auto app = benchScene(buildIndexFor(static_cast<int>(state.range(0))));
    for (auto _ : state) app->frame(GameTime::kFixedStep);
}
BENCHMARK(BM_BenchSceneFrame)->Arg(2000)->Arg(200)->ArgName("blocks")->Unit(benchmark::kMicrosecond);

// A long look across the city, as the chase camera's line of sight does (but farther).
void BM_PhysicsQueryRayCast(benchmark::State& state) {
    auto app = benchScene(0);
    const glm::vec3 direction = glm::normalize(glm::vec3(1.0f, -0.05f, 0.37f));
    for (auto _ : state) {
        auto hit = Physics::raycast({0, 5, 0}, direction, 100.0f, LayerMask::all());
        benchmark::DoNotOptimize(hit);
    }
}
BENCHMARK(BM_PhysicsQueryRayCast);

// The door probe: a 0.6 m sphere swept 10 m ahead, here towards the bins.
void BM_PhysicsQuerySphereCast(benchmark::State& state) {
    auto app = benchScene(0);
    for (auto _ : state) {
        auto hit = Physics::sphereCast({27, 1, 0}, 0.6f, {1, 0, 0}, 10.0f, LayerMask::all());
        benchmark::DoNotOptimize(hit);
    }
}
BENCHMARK(BM_PhysicsQuerySphereCast);

}  // namespace
}  // namespace binrun
