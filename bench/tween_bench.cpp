// Tween engine costs: a frame with many objects each pulsing in size (ping-pong) and turning, the way
// a HUD count and the bikes' fall motions use it.

#include <benchmark/benchmark.h>

#include "platform/core/engine.h"
#include "platform/core/reflection.h"
#include "platform/tween/tween_types.h"
#include "platform/tween/tweener.h"

using namespace binrun;

namespace {

void BM_TweenFrame(benchmark::State& state) {
    Registry registry;
    registerTweenTypes(registry);
    Log log;
    Engine engine(registry, log);
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) {
        GameObject* o = engine.createObject(std::string("o").append(std::to_string(i)));
        Tweener::scaleTo(*o, TweenRequest{glm::vec3(1.1f), 0.37f, 0, EaseType::linear, LoopType::pingPong});
        Tweener::rotateTo(*o,
                          TweenRequest{{0, 180, 0}, 1.0f, 0, EaseType::easeInOutSine, LoopType::pingPong});
    }
    engine.frame(1.0 / 60);
    for (auto _ : state) engine.frame(1.0 / 60);
    state.SetItemsProcessed(state.iterations() * n * 2);  // tweens stepped per second
}
BENCHMARK(BM_TweenFrame)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_EaseCurve(benchmark::State& state) {
    const auto type = static_cast<EaseType>(state.range(0));
    float t = 0, sum = 0;
    for (auto _ : state) {
        sum += ease(type, t);
        t = t >= 1.0f ? 0.0f : t + 0.001f;
    }
    benchmark::DoNotOptimize(sum);
    state.SetLabel(easeName(type));
}
BENCHMARK(BM_EaseCurve)
    ->Arg(static_cast<int>(EaseType::easeInOutSine))
    ->Arg(static_cast<int>(EaseType::easeOutElastic));

}  // namespace
