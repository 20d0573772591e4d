/*
 * Converts clips between float samples and 16-bit PCM, scaling by 32767 both ways, so a value made
 * by pcm16 survives the round trip.
 */
#include "platform/audio/audio_clip.h"

#include <algorithm>
#include <cmath>

namespace binrun {

int16_t pcm16(float sample) {
    return int16_t(std::lround(std::clamp(sample, -1.0f, 1.0f) * 32767.0f));
}

std::vector<int16_t> AudioClip::toPcm16() const {
    std::vector<int16_t> pcm(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) pcm[i] = pcm16(samples[i]);
    return pcm;
}

AudioClip AudioClip::fromPcm16(std::string name, int sampleRate, int channels, std::span<const int16_t> pcm) {
    AudioClip clip{std::move(name), sampleRate, channels, {}};
    clip.samples.resize(pcm.size());
    // -32768 comes out just below -1; pcm16 would clamp it to -32767.
    for (std::size_t i = 0; i < pcm.size(); ++i) clip.samples[i] = float(pcm[i]) / 32767.0f;
    return clip;
}

}  // namespace binrun
