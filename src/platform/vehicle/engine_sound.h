#pragma once
// EngineSound: the truck's engine hum, its pitch following the speed. It drives the AudioSource on its
// own object (clip "engine" by default, looping, started when the component starts) from the
// VehicleController on its object or the nearest parent: `idlePitch` standing still, rising to
// `topPitch` at the controller's top speed (reversing counts by its magnitude).
//
//   {"type": "AudioSource", "clip": "engine", "loop": true, "spatial": true, "output": "MainMixer/SFX"},
//   {"type": "EngineSound"}

#include "platform/core/component.h"
#include "platform/core/reflection.h"

namespace binrun {

class AudioSource;
class VehicleController;

class EngineSound : public Component {
  public:
    float idlePitch = 0.8f;
    float topPitch = 1.9f;

    // The pitch for a speed (km/h) against a top speed.
    float pitchFor(float speedKmh, float maxSpeedKmh) const;

    void onStart() override;
    void onUpdate() override;

    static void reflect(Reflect<EngineSound>& r) {
        r.field("idlePitch", &EngineSound::idlePitch);
        r.field("topPitch", &EngineSound::topPitch);
    }

  private:
    VehicleController* controller() const;
};

}  // namespace binrun
