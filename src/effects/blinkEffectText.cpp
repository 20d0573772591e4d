/*
 * Hands over from one sequence to another: blinkStart looks up the text once and waits, then blink
 * loops with no exit of its own.
 */
#include "effects/blinkEffectText.h"

using namespace binrun;

void blinkEffectText::onStart() {
    startSequence("blinkStart", blinkStart());
}

Sequence blinkEffectText::blinkStart() {
    img = Ref<Text>(getComponent<Text>());
    const float first = delay;
    co_await wait(first);
    if (img) startSequence("blink", blink());
}

Sequence blinkEffectText::blink() {
    for (;;) {
        // Fetched anew each round, because the text may have gone during the wait.
        if (Text* text = img.get()) text->setEnabled(!text->enabled());
        const float phase = time;
        co_await wait(phase);
    }
}

void blinkEffectText::reflect(Reflect<blinkEffectText>& r) {
    r.field("delay", &blinkEffectText::delay);
    r.field("time", &blinkEffectText::time);
}
