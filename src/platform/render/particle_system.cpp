/*
 * Copies the component's public fields into the effect on each Play, so a field edited during a
 * burst shows only in the next one, and ages the particles by the engine's delta time while any
 * live.
 */
#include "platform/render/particle_system.h"

#include "platform/core/engine.h"

namespace binrun {

void ParticleSystem::Play() {
    ParticleSettings& s = effect_.settings();
    s.color = glm::vec4(color.r, color.g, color.b, color.a);
    s.count = count;
    s.lifetime = lifetime;
    s.speed = speed;
    s.size = size;
    s.gravity = gravity;
    effect_.play(gameObject().position());
}

void ParticleSystem::Stop() {
    effect_.stop();
}

void ParticleSystem::onEnable() {
    if (playOnAwake) Play();
}

void ParticleSystem::onUpdate() {
    if (effect_.playing()) effect_.update(engine().time().deltaTime);
}

}  // namespace binrun
