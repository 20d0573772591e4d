/*
 * Sets up a looping source once at start, then turns the vehicle's speed into a pitch on each
 * update. Both steps look the AudioSource up afresh, and without one there is no sound.
 */
#include "platform/vehicle/engine_sound.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/vehicle/vehicle_controller.h"

namespace binrun {

float EngineSound::pitchFor(float speedKmh, float maxSpeedKmh) const {
    // Half the top speed, forward or back, gives t = 0.5, so the default pitches yield 0.8 + 1.1 *
    // 0.5 = 1.35. A top speed of zero or less stays at idle instead of dividing by it.
    const float t = maxSpeedKmh > 0.0f ? std::clamp(std::abs(speedKmh) / maxSpeedKmh, 0.0f, 1.0f) : 0.0f;
    return idlePitch + (topPitch - idlePitch) * t;
}

VehicleController* EngineSound::controller() const {
    for (GameObject* o = &gameObject(); o; o = o->parent())
        if (auto* c = o->getComponent<VehicleController>()) return c;
    return nullptr;
}

void EngineSound::onStart() {
    AudioSource* source = getComponent<AudioSource>();
    if (!source) {
        gameLog("EngineSound on " + gameObject().path() +
                ": no AudioSource on the object, so no engine sound");
        return;
    }
    // A clip already chosen on the source is kept.
    if (!source->clip) source->setClip(AudioClipRef{"engine"});
    source->setLoop(true);
    source->setPitch(idlePitch);
    if (!source->isPlaying()) source->play();
}

void EngineSound::onUpdate() {
    if (!engine().shown()) return;  // the note follows the speed for the ear only
    AudioSource* source = getComponent<AudioSource>();
    VehicleController* vehicle = controller();
    if (!source) return;
    // With no controller on the object or its parents, the pitch rests at idle.
    source->setPitch(vehicle ? pitchFor(vehicle->speedKmh(), vehicle->maxSpeed) : idlePitch);
}

}  // namespace binrun
