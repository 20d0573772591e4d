#include "platform/core/random.h"

#include "platform/input/input.h"

namespace binrun {

void Random::setSeed(uint64_t seed) {
    if (heardBy_) {
        const Input::Hearing heard = heardBy_->hear(InputEvent::seeded(seed));
    }
    seed_ = seed;
    engine_.seed(seed);
}

uint64_t Random::stateDigest() const {
    std::mt19937_64 copy = engine_;
    return copy();
}

int Random::range(int min, int max) {
    if (max <= min) return min;
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
    // Rejection sampling keeps the draw uniform and the same on every standard library.
    const uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    uint64_t r;
    do r = engine_();
    while (r >= limit);
    return static_cast<int>(min + static_cast<int64_t>(r % span));
}

float Random::range(float min, float max) {
    if (max <= min) return min;
    // 24 random bits over [0, 2^24] inclusive, so both bounds can come up.
    const uint64_t r = engine_() % ((1u << 24) + 1);
    return min + (max - min) * (static_cast<float>(r) / static_cast<float>(1u << 24));
}

}  // namespace binrun
