// Frames per second of the GL renderer drawing a city of 2,000 buildings (three instanced boxes each,
// with streets, pavements and the truck) with the sun's shadows, at 1280x720 through SDL's offscreen
// driver (on this machine: Mesa llvmpipe, on the CPU).
//   build/release/binrun_bench --benchmark_filter=Render
// Each frame is presented as the game presents it (one frame in flight), so the time is the whole
// frame, not just the submission.

#include <benchmark/benchmark.h>

#include <memory>

#include "platform/backend/desktop/window.h"
#include "platform/render/gl/gl_renderer.h"
#include "platform/render/preview_city.h"

namespace binrun {
namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

struct Context {
    std::unique_ptr<DesktopWindow> window;
    std::unique_ptr<GlRenderer> renderer;
    std::string error;
};

Context openContext() {
    Context c;
    WindowOpen opened = DesktopWindow::openOffscreen(kWidth, kHeight);
    if (!opened.window) {
        c.error = opened.error;
        return c;
    }
    c.window = std::move(opened.window);
    GlRendererCreate created = GlRenderer::create();
    c.renderer = std::move(created.renderer);
    c.error = created.error;
    return c;
}

// view 0: the chase camera in a street; view 1: high over the city, most of it in sight.
void RenderCity(benchmark::State& state) {
    Context c = openContext();
    if (!c.renderer) {
        state.SkipWithError(c.error.c_str());
        return;
    }
    PreviewCity city(10, 20, true);  // 200 blocks of 10 buildings
    RenderScene scene;
    city.submit(scene);
    scene.camera = city.chaseCamera();
    if (state.range(0) == 1) scene.camera.lookAt({-260, 160, -420}, {0, 0, 0});
    RenderSettings settings;
    settings.shadows = state.range(1) != 0;
    settings.drawDistance = 900.0f;
    for (auto _ : state) {
        c.renderer->render(scene, settings, kWidth, kHeight);
        c.window->present();
    }
    const RenderStats& s = c.renderer->stats();
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["buildings"] = static_cast<double>(city.buildingCount());
    state.counters["draws"] = s.drawCalls;
    state.counters["shadow_draws"] = s.shadowDrawCalls;
    state.counters["instances"] = static_cast<double>(s.instances);
    state.counters["triangles"] = static_cast<double>(s.triangles);
}
BENCHMARK(RenderCity)
    ->ArgsProduct({{0, 1}, {1, 0}})
    ->ArgNames({"view", "shadows"})
    ->UseRealTime()
    ->MinTime(3.0);

}  // namespace
}  // namespace binrun
