// Engine core costs: frame overhead per component, delayed calls and sequences due in one frame,
// and loading a large scene file.

#include <benchmark/benchmark.h>

#include <sstream>

#include "platform/core/engine.h"
#include "platform/core/reflection.h"
#include "platform/core/scene_file.h"

using namespace binrun;

namespace {

// The measured component: its update does one addition, so frame timings are mostly the engine's
// own overhead rather than component work.
struct Spinner : Component {
    float angle = 0;
    int calls = 0;
    void onUpdate() override { angle += engine().time().deltaTime; }
    void ping() { ++calls; }
    Sequence pause() { co_await wait(0.01f); }
    static void reflect(Reflect<Spinner>& r) {
        r.field("angle", &Spinner::angle);
        // Calls made by name, such as invoke("ping", ...) below, depend on this string matching.
        r.op("ping", &Spinner::ping);
    }
};

struct World {
    World() {
        registry.add<Spinner>("Spinner");
        engine = std::make_unique<Engine>(registry, log);
    }
    // Declared before the engine, which is built from the registry and log, so both are destroyed
    // after it.
    Registry registry;
    Log log;
    std::unique_ptr<Engine> engine;
};

void BM_FrameOverhead(benchmark::State& state) {
    World w;
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i)
        w.engine->createObject(std::string("o").append(std::to_string(i)))->addComponent<Spinner>();
    // One untimed frame first, so that first-frame work for the new objects stays out of the
    // measurement.
    w.engine->frame(1.0 / 60);
    for (auto _ : state) w.engine->frame(1.0 / 60);
    state.SetItemsProcessed(state.iterations() * n);  // components updated per second
}
BENCHMARK(BM_FrameOverhead)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_DelayedCallsDue(benchmark::State& state) {
    World w;
    std::vector<Spinner*> s;
    for (int i = 0; i < 1000; ++i) s.push_back(w.engine->createObject("o")->addComponent<Spinner>());
    w.engine->frame(1.0 / 60);
    for (auto _ : state) {
        state.PauseTiming();
        // Each iteration has to queue the calls again, outside the timing. The 0.001 s delay is
        // shorter than the 1/60 s frame (about 0.0167 s).
        for (Spinner* c : s) c->invoke("ping", 0.001f);
        state.ResumeTiming();
        w.engine->frame(1.0 / 60);  // all 1,000 fall due in this frame
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_DelayedCallsDue)->Unit(benchmark::kMicrosecond);

void BM_SequencesDue(benchmark::State& state) {
    World w;
    std::vector<Spinner*> s;
    for (int i = 0; i < 1000; ++i) s.push_back(w.engine->createObject("o")->addComponent<Spinner>());
    w.engine->frame(1.0 / 60);
    for (auto _ : state) {
        state.PauseTiming();
        // A fresh coroutine per component each time, since the previous one has run to its end;
        // starting them is not timed.
        for (Spinner* c : s) c->startSequence("pause", c->pause());
        state.ResumeTiming();
        w.engine->frame(1.0 / 60);  // every wait of 0.01 s ends in this frame
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_SequencesDue)->Unit(benchmark::kMicrosecond);

void BM_LoadScene5000(benchmark::State& state) {
    World w;
    std::ostringstream text;
    text << R"({"objects": [)";
    for (int i = 0; i < 5000; ++i) {
        // Objects fill a grid 100 wide and 50 deep: i = 4237 lands at x = 37, z = 42. The comma
        // goes before every object but the first, which keeps the JSON valid.
        text << (i ? "," : "") << R"({"name": "b)" << i << R"(", "tag": "dustbin", "position": [)" << i % 100
             << ", 0, " << i / 100 << R"(], "components": [{"type": "Spinner", "angle": 1.5}]})";
    }
    text << "]}";
    const std::string s = text.str();
    for (auto _ : state) {
        // Parsing is inside the timed loop, so the result covers text to live scene. From the
        // second iteration on, the swap also replaces the previous iteration's 5,000 objects.
        nlohmann::json doc = nlohmann::json::parse(s);
        SceneBuild b = SceneFile::build(*w.engine, doc, "bench.json");
        w.engine->replaceScene(std::move(b.roots));
    }
}
BENCHMARK(BM_LoadScene5000)->Unit(benchmark::kMillisecond);

}  // namespace
