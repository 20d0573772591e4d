#pragma once
// ParticleSystem: a burst of small glowing cubes. `Play` (re)starts it at its object's position, `Stop`
// clears it; with `playOnAwake` it bursts when it becomes active. The particles live in the world:
// moving the object afterwards does not carry them along. They age in game time.

#include "platform/core/color.h"
#include "platform/core/component.h"
#include "platform/core/reflection.h"
#include "platform/render/particle_effect.h"

namespace binrun {

class ParticleSystem : public Component {
  public:
    Color color{1.0f, 0.85f, 0.25f, 1.0f};
    int count = 30;
    float lifetime = 1.0f;  // seconds
    float speed = 4.0f;     // metres per second at the burst
    float size = 0.25f;     // metres, at birth
    float gravity = 6.0f;   // metres per second squared, downwards
    bool playOnAwake = false;

    void Play();
    void Stop();
    bool isPlaying() const { return effect_.playing(); }
    const ParticleEffect& effect() const { return effect_; }

    void onEnable() override;
    void onUpdate() override;

    static void reflect(Reflect<ParticleSystem>& r) {
        r.field("color", &ParticleSystem::color);
        r.field("count", &ParticleSystem::count);
        r.field("lifetime", &ParticleSystem::lifetime);
        r.field("speed", &ParticleSystem::speed);
        r.field("size", &ParticleSystem::size);
        r.field("gravity", &ParticleSystem::gravity);
        r.field("playOnAwake", &ParticleSystem::playOnAwake);
        r.op("Play", &ParticleSystem::Play);
        r.op("Stop", &ParticleSystem::Stop);
    }

  private:
    ParticleEffect effect_;
};

}  // namespace binrun
