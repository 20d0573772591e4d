/*
 * Converts a stored clip's next samples to 16-bit, continuing where the last read ended.
 */
#include "platform/audio/clip_samples.h"

namespace binrun {

void StoredClipSamples::read(std::span<int16_t> out) {
    for (int16_t& v : out) v = pcm16(clip_.samples[next_++]);
}

}  // namespace binrun
