// Frames per second of the game drawn as in play, at 1280x720 through SDL's offscreen driver (on this
// machine Mesa's llvmpipe, on the CPU): the gameplay scene in a run of game type 1 with the autopilot
// driving, the chase camera, the sun's shadows and the HUD. Each frame is split into the engine's
// frame (scripts and physics), filling the render scene, GL submission (world and UI) and present (the
// wait for the frame before, whose drawing overlaps this one: one frame in flight). The cases are the
// quality presets' pictures: the render scale of the 3D pass in percent (50 without shadows is the
// default "low", 75 with a 1024 map "medium", 100 with a 2048 map "high"), and full size without
// shadows. GameFrameDefault is the game at the quality it starts with, over a fixed number of frames
// (BINRUN_BENCH_FRAMES, 300 unless set): tools/fps_pair.py runs it beside the bare reference program
// (bench/reference), which counts its frames the same way.
// peak_rss_mib is the whole process's peak resident memory. cpu_ms is the CPU a frame costs over all
// threads, steadier than fps when the machine is busy.
//   build/release/binrun_bench --benchmark_filter=GameFrame

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>

#include "app/autopilot.h"
#include "app/display_settings.h"
#include "app/game_app.h"
#include "level_run/gameUIController.h"
#include "platform/backend/desktop/frame_drawer.h"
#include "platform/backend/desktop/window.h"
#include "platform/render/png_file.h"
#include "platform/render/render_system.h"
#include "progress/playerPrefz.h"

namespace binrun {
namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

// CPU time of the whole process, every thread (llvmpipe's rasteriser threads included), in ms.
double processCpuMs() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

double msSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

double peakRssMib() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // KiB on Linux
}

int fixedFrames() {
    const char* n = std::getenv("BINRUN_BENCH_FRAMES");
    const int frames = n ? std::atoi(n) : 300;
    return frames > 0 ? frames : 300;
}

void measureGameFrame(benchmark::State& state, const std::function<void(RenderSettings&)>& quality) {
    WindowOpen window = DesktopWindow::openOffscreen(kWidth, kHeight);
    if (!window.window) {
        state.SkipWithError(window.error.c_str());
        return;
    }
    AppOptions o;
    o.memoryStore = true;
    o.logToStderr = false;
    o.scenesDir = std::string(BINRUN_SOURCE_DIR) + "/scenes";
    GameApp app(o);
    Engine& e = app.engine();
    FrameDrawerCreate drawer =
        FrameDrawer::create(RenderSystem::defaultAssetsDir(), FrameDrawer::defaultFontDir(), {});
    if (!drawer.drawer) {
        state.SkipWithError(drawer.error.c_str());
        return;
    }
    playerPrefz::setCurrentLevel(1, 1);
    if (const std::string err = app.loadScene(3); !err.empty()) {
        state.SkipWithError(err.c_str());
        return;
    }
    app.frame();
    GameObject* canvas = e.findByPath("/Canvas");
    gameUIController* hud = canvas ? canvas->getComponent<gameUIController>() : nullptr;
    if (!hud || !attachAutopilot(e)) {
        state.SkipWithError("the gameplay scene has no HUD or no truck");
        return;
    }
    hud->OK_gameplayStart();
    RenderSystem::of(e).settings().drawDistance = 400.0f;
    quality(RenderSystem::of(e).settings());
    for (int i = 0; i < 300; ++i) app.frame();  // the truck under way, the camera behind it

    double logic = 0, scene = 0, submit = 0, ui = 0, present = 0;
    const double cpuStart = processCpuMs();
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        app.frame();
        logic += msSince(t0);
        const FrameDrawTimes d = drawer.drawer->draw(e, kWidth, kHeight);
        scene += d.sceneMs;
        submit += d.submitMs;
        ui += d.uiMs;
        t0 = std::chrono::steady_clock::now();
        window.window->present();
        present += msSince(t0);
    }
    const double n = static_cast<double>(state.iterations());
    // What a frame costs in CPU over all threads: steadier than fps on a busy machine.
    state.counters["cpu_ms"] = (processCpuMs() - cpuStart) / n;
    state.counters["fps"] = benchmark::Counter(n, benchmark::Counter::kIsRate);
    state.counters["logic_ms"] = logic / n;
    state.counters["scene_ms"] = scene / n;
    state.counters["submit_ms"] = submit / n;
    state.counters["ui_ms"] = ui / n;
    state.counters["present_ms"] = present / n;
    state.counters["draws"] = drawer.drawer->stats().drawCalls;
    state.counters["triangles"] = static_cast<double>(drawer.drawer->stats().triangles);
    state.counters["peak_rss_mib"] = peakRssMib();
    // BINRUN_BENCH_SHOT=FILE.png keeps a picture of the last view (at half size, for the docs).
    if (const char* shot = std::getenv("BINRUN_BENCH_SHOT")) {
        drawer.drawer->draw(e, kWidth / 2, kHeight / 2);
        writePng(shot, GlRenderer::screenshot(kWidth / 2, kHeight / 2));
    }
    drawer.drawer.reset();
}
void GameFrame(benchmark::State& state) {
    measureGameFrame(state, [&state](RenderSettings& s) {
        s.shadows = state.range(0) != 0;
        s.shadowMapSize = static_cast<int>(state.range(2));
        s.renderScale = static_cast<float>(state.range(1)) / 100.0f;
    });
}

void GameFrameDefault(benchmark::State& state) {
    measureGameFrame(state, [](RenderSettings& s) { DisplaySettings{}.applyTo(s); });
}

BENCHMARK(GameFrame)
    ->Args({1, 100, 2048})
    ->Args({0, 100, 2048})
    ->Args({1, 75, 1024})
    ->Args({0, 75, 1024})
    ->Args({0, 50, 1024})
    ->ArgNames({"shadows", "scale", "map"})
    ->UseRealTime()
    ->MinTime(4.0)
    ->Unit(benchmark::kMillisecond);

BENCHMARK(GameFrameDefault)->Iterations(fixedFrames())->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace binrun
