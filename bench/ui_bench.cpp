// UI costs per frame: laying out a screen of buttons with labels, and a tap through the hit test.

#include <benchmark/benchmark.h>

#include "platform/core/engine.h"
#include "platform/core/reflection.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_rect.h"
#include "platform/ui/ui_system.h"
#include "platform/ui/ui_types.h"

using namespace binrun;

namespace {

// A canvas with `buttons` buttons in a grid, each with an image and a label child: 2 widgets each.
struct Screen {
    // The UI types go into the registry before the engine is built on it, and the UiSystem is
    // added before any canvas or button exists.
    explicit Screen(int buttons) {
        registerUiTypes(registry);
        engine = std::make_unique<Engine>(registry, log);
        ui = &engine->addSystem(std::make_unique<UiSystem>(*engine));
        GameObject* canvas = engine->createObject("Canvas");
        canvas->addComponent<Canvas>();
        for (int i = 0; i < buttons; ++i) {
            GameObject* b = engine->createObject("Button" + std::to_string(i), canvas);
            b->addComponent<Image>();
            b->addComponent<Button>();
            auto* r = b->addComponent<UiRect>();
            r->anchorMin = r->anchorMax = {0, 0};
            r->pivot = {0, 0};
            r->sizeDelta = {60, 40};
            // Twenty buttons to a row, with steps of 64 by 44 leaving a gap of 4 around each 60 by
            // 40 button: button 45 is in column 5 of row 2, at (320, 88).
            r->anchoredPosition = {float(i % 20) * 64, float(i / 20) * 44};
            GameObject* label = engine->createObject("Label", b);
            label->addComponent<Text>()->text = std::to_string(i + 1);
        }
    }
    Registry registry;
    Log log;
    // Declared after registry and log, so it is destroyed before them; it also owns the system
    // that ui points to.
    std::unique_ptr<Engine> engine;
    UiSystem* ui = nullptr;
};

void BM_UiLayout(benchmark::State& state) {
    Screen s(int(state.range(0)));
    for (auto _ : state) {
        s.ui->refresh();
        benchmark::DoNotOptimize(s.ui->widgets().data());
    }
    // Counts widgets, not buttons, so the rate is per widget laid out: 50 buttons make 100 items
    // an iteration.
    state.SetItemsProcessed(state.iterations() * int64_t(s.ui->widgets().size()));
}
BENCHMARK(BM_UiLayout)->Arg(50)->Arg(300);

void BM_UiTap(benchmark::State& state) {
    Screen s(int(state.range(0)));
    for (auto _ : state) {
        // Half the button size, aimed at the middle of button 0, whose position is (0, 0).
        s.ui->pointerDown(30, 20);
        benchmark::DoNotOptimize(s.ui->pointerUp(30, 20));
    }
}
BENCHMARK(BM_UiTap)->Arg(50)->Arg(300);

}  // namespace
