/*
 * Runs the first-run initialisation in onAwake(), ahead of the timed load that onStart() begins,
 * so it is done before the next scene is requested.
 */
#include "menus/nextSceneLoad.h"

#include <cmath>

#include "platform/core/engine.h"
#include "progress/playerPrefz.h"

using namespace binrun;

void nextSceneLoad::onAwake() {
    playerPrefz::onceInADevice();
}

void nextSceneLoad::onStart() {
    startSequence("loadNext", loadNext());
}

float nextSceneLoad::waitSeconds() const {
    // A delay of -2 waits 2.01 s; the extra 0.01 keeps the wait above zero when the delay is 0.
    return std::fabs(delay_to_load) + 0.01f;
}

Sequence nextSceneLoad::loadNext() {
    const float seconds = waitSeconds();
    co_await wait(seconds);
    engine().scenes().loadScene(engine().scenes().activeIndex() + 1);
}

void nextSceneLoad::reflect(Reflect<nextSceneLoad>& r) {
    r.field("delay_to_load", &nextSceneLoad::delay_to_load);
}
