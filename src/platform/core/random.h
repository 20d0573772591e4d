#pragma once
// The game's one random generator. Seedable for tests, QA and the autopilot.

#include <cstdint>
#include <random>

namespace binrun {

class Input;

class Random {
  public:
    explicit Random(uint64_t seed = 1) { setSeed(seed); }
    // Seeding from outside a frame (the command line, a test, the autopilot's next run) is an event
    // the engine's Input hears (a replay records it); see setHeardBy.
    void setSeed(uint64_t seed);
    uint64_t seed() const { return seed_; }
    void setHeardBy(Input* input) { heardBy_ = input; }
    // A number that follows from the generator's whole state, drawn from a copy (the game's own draws
    // are not disturbed): equal digests mean the generator is where it was.
    uint64_t stateDigest() const;

    // Integer in [min, max): the upper bound is excluded. Returns min when max <= min.
    int range(int min, int max);
    // Float in [min, max]: both bounds included.
    float range(float min, float max);
    float value() { return range(0.0f, 1.0f); }

  private:
    std::mt19937_64 engine_;
    uint64_t seed_ = 1;
    Input* heardBy_ = nullptr;
};

}  // namespace binrun
