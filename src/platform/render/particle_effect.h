#pragma once
// A simple CPU particle effect: `play` bursts `count` particles at a position (restarting the effect if it
// was still running); `update` moves them, lets gravity pull them down and ages them out. The renderer
// draws each living particle as a small glowing cube that shrinks over its life.

#include <cstdint>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <vector>

namespace binrun {

struct ParticleSettings {
    glm::vec4 color{1.0f, 0.85f, 0.25f, 1.0f};
    int count = 30;
    float lifetime = 1.0f;   // seconds
    float speed = 4.0f;      // metres per second at the burst
    float size = 0.25f;      // edge of a particle at birth, metres
    float gravity = 6.0f;    // downward pull, metres per second squared
    std::uint32_t seed = 1;  // directions and speeds vary per burst, from this seed
};

struct Particle {
    glm::vec3 position{0.0f};
    glm::vec3 velocity{0.0f};
    float age = 0.0f;
    float lifetime = 1.0f;
    // Edge length now: full at birth, shrinking to nothing at the end of life.
    float sizeAt(float birthSize) const { return birthSize * (1.0f - age / lifetime); }
};

class ParticleEffect {
  public:
    explicit ParticleEffect(ParticleSettings settings = {}) : settings_(settings) {}

    ParticleSettings& settings() { return settings_; }
    const ParticleSettings& settings() const { return settings_; }

    // Restarts the effect: clears living particles and bursts a new set at `position`.
    void play(glm::vec3 position);
    void stop() { particles_.clear(); }
    // Advances by `dt` seconds of game time (negative counts as 0).
    void update(float dt);
    bool playing() const { return !particles_.empty(); }
    const std::vector<Particle>& particles() const { return particles_; }

  private:
    float nextRandom();  // uniform in [0, 1)

    ParticleSettings settings_;
    std::vector<Particle> particles_;
    std::uint32_t state_ = 0;
    std::uint32_t bursts_ = 0;
};

}  // namespace binrun
