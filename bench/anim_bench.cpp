// The IK pass of walking characters: the animation step (idle, walk, gesture), the IK callbacks
// and the solve of four limb goals and the look-at, per figure, with nothing else in the frame.

#include <benchmark/benchmark.h>

#include "app/component_registry.h"
#include "platform/anim/animation_system.h"
#include "platform/anim/animator.h"
#include "platform/anim/humanoid_figure.h"
#include "platform/core/engine.h"
#include "platform/core/reflection.h"
#include "player/GenericIks.h"

using namespace binrun;

namespace {

struct World {
    World() {
        registerAnimTypes(registry);
        registerPlayerTypes(registry);
        engine = std::make_unique<Engine>(registry, log);
    }
    Registry registry;
    Log log;
    std::unique_ptr<Engine> engine;
};

// `n` figures walking in a row, each with hands and feet pinned to targets and the head looking at
// a point, all goals at full weight.
void BM_AnimationAndIK(benchmark::State& state) {
    World w;
    const int n = static_cast<int>(state.range(0));
    std::vector<GameObject*> people;
    for (int i = 0; i < n; ++i) {
        GameObject* p = w.engine->createObject("Person" + std::to_string(i));
        p->setPosition({2.0f * i, 0, 0});
        auto* animator = p->addComponent<Animator>();
        p->addComponent<HumanoidFigure>();
        auto* iks = p->addComponent<GenericIks>();
        iks->animator = animator;
        auto target = [&](const char* name, glm::vec3 at) {
            GameObject* t = w.engine->createObject(name, p);
            t->setLocalPosition(at);
            return t->ref();
        };
        iks->leftHandIK = target("LH", {-0.3f, 1.1f, 0.35f});
        iks->rightHandIK = target("RH", {0.3f, 1.1f, 0.35f});
        iks->leftFootIK = target("LF", {-0.1f, 0.1f, 0.1f});
        iks->rightFootIK = target("RF", {0.1f, 0.25f, 0.3f});
        iks->HEAD_IK = target("Look", {1, 1.6f, 3});
        people.push_back(p);
    }
    w.engine->frame(1.0 / 60);
    AnimationSystem& anim = AnimationSystem::of(*w.engine);
    for (auto _ : state) {
        for (GameObject* p : people) p->translate({0, 0, 1.4f / 60});
        anim.ikPass(*w.engine);
    }
    state.SetItemsProcessed(state.iterations() * n);  // figures posed and solved per second
}
BENCHMARK(BM_AnimationAndIK)->Arg(1)->Arg(20)->Unit(benchmark::kMicrosecond);

}  // namespace
