/*
 * Blinks the object's image in two stages: blinkStart finds it and waits out the delay, then
 * starts blink, which flips the enabled flag endlessly.
 */
#include "effects/blinkEffect.h"

using namespace binrun;

void blinkEffect::onStart() {
    startSequence("blinkStart", blinkStart());
}

Sequence blinkEffect::blinkStart() {
    img = Ref<Image>(getComponent<Image>());
    const float first = delay;
    co_await wait(first);
    if (img) startSequence("blink", blink());
}

Sequence blinkEffect::blink() {
    for (;;) {
        if (Image* image = img.get()) image->setEnabled(!image->enabled());
        // Read each round, so a changed time counts from the next phase.
        const float phase = time;
        co_await wait(phase);
    }
}

void blinkEffect::reflect(Reflect<blinkEffect>& r) {
    r.field("delay", &blinkEffect::delay);
    r.field("time", &blinkEffect::time);
}
