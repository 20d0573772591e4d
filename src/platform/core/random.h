#pragma once
// The game's one random generator. Seedable for tests, QA and the autopilot.

#include <cstdint>
#include <random>

namespace binrun {

class Random {
  public:
    explicit Random(uint64_t seed = 1) { setSeed(seed); }
    void setSeed(uint64_t seed) {
        seed_ = seed;
        engine_.seed(seed);
    }
    uint64_t seed() const { return seed_; }

    // Integer in [min, max): the upper bound is excluded. Returns min when max <= min.
    int range(int min, int max);
    // Float in [min, max]: both bounds included.
    float range(float min, float max);
    float value() { return range(0.0f, 1.0f); }

  private:
    std::mt19937_64 engine_;
    uint64_t seed_ = 1;
};

}  // namespace binrun
