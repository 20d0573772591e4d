/*
 * Starts an endless size tween at start and lets callers hold or continue it. The flags play and
 * pauseB guard each call, so a repeated pause or resume does not reach the tweener.
 */
#include "effects/scaleEffect.h"

#include "platform/tween/tweener.h"

using namespace binrun;

void scaleEffect::onStart() {
    origScale = gameObject().localScale();
    // A scale of 1.1 grows by 0.1 to 1.2.
    sclV = origScale + origScale / 11.0f;
    TweenRequest pulse;
    pulse.target = sclV;
    pulse.time = time;
    pulse.ease = EaseType::linear;
    pulse.loop = LoopType::pingPong;
    Tweener::scaleTo(gameObject(), pulse);
    play = true;
    pauseB = false;
}

void scaleEffect::pause() {
    if (!play || pauseB) return;
    Tweener::pause(gameObject());
    pauseB = true;
}

void scaleEffect::resume() {
    if (!play || !pauseB) return;
    Tweener::resume(gameObject());
    pauseB = false;
}

void scaleEffect::pauseStop() {
    if (!play || pauseB) return;
    Tweener::pause(gameObject());
    pauseB = true;
    // Written after the tween is paused, since a running tween would overwrite the restored size.
    gameObject().setLocalScale(origScale);
}

void scaleEffect::reflect(Reflect<scaleEffect>& r) {
    r.field("time", &scaleEffect::time);
    r.field("origScale", &scaleEffect::origScale);
    r.op("pause", &scaleEffect::pause);
    r.op("resume", &scaleEffect::resume);
    r.op("pauseStop", &scaleEffect::pauseStop);
}
