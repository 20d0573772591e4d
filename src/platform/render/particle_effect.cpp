/*
 * Simulates a burst of particles on the CPU with a small random generator. play() throws away the
 * old burst, reseeds and creates all particles at once; update() then moves them and removes the
 * expired ones, until none are left and the effect stops playing.
 */
#include "platform/render/particle_effect.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>

namespace binrun {

float ParticleEffect::nextRandom() {
    // xorshift32: a tiny generator owned by the effect; the look of a burst needs nothing better.
    state_ ^= state_ << 13;
    // The shift right needs the unsigned type, which fills the top with zeros.
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    // The top 24 bits fit a float exactly, so the largest result is 16777215 / 16777216, still
    // below 1.
    return static_cast<float>(state_ >> 8) / static_cast<float>(1u << 24);
}

void ParticleEffect::play(glm::vec3 position) {
    particles_.clear();
    // The burst counter enters the seed, so replaying the same effect gives a different burst.
    state_ = settings_.seed * 2654435761u + (++bursts_) * 40503u;
    // Xorshift never leaves zero: every later number would be 0 too.
    if (state_ == 0) state_ = 1;
    const int count = std::max(0, settings_.count);
    particles_.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        // Directions in the upper hemisphere, leaning outwards: a fountain-like burst.
        const float azimuth = nextRandom() * glm::two_pi<float>();
        const float up = 0.35f + 0.65f * nextRandom();
        // Completes a unit direction: up = 0.6 gives side = 0.8, so speed alone sets the length of
        // the velocity.
        const float side = std::sqrt(std::max(0.0f, 1.0f - up * up));
        const float speed = settings_.speed * (0.6f + 0.4f * nextRandom());
        Particle p;
        p.position = position;
        p.velocity = glm::vec3(side * std::sin(azimuth), up, side * std::cos(azimuth)) * speed;
        // The lower bound keeps sizeAt() from dividing by zero when the lifetime setting is 0 or
        // negative.
        p.lifetime = std::max(0.01f, settings_.lifetime * (0.7f + 0.3f * nextRandom()));
        particles_.push_back(p);
    }
}

void ParticleEffect::update(float dt) {
    dt = std::max(0.0f, dt);
    for (Particle& p : particles_) {
        p.velocity.y -= settings_.gravity * dt;
        p.position += p.velocity * dt;
        p.age += dt;
    }
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
}

}  // namespace binrun
