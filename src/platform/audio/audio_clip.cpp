#include "platform/audio/audio_clip.h"

#include <algorithm>
#include <cmath>

namespace binrun {

std::vector<int16_t> AudioClip::toPcm16() const {
    std::vector<int16_t> pcm(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) {
        float s = std::clamp(samples[i], -1.0f, 1.0f);
        pcm[i] = int16_t(std::lround(s * 32767.0f));
    }
    return pcm;
}

AudioClip AudioClip::fromPcm16(std::string name, int sampleRate, int channels, std::span<const int16_t> pcm) {
    AudioClip clip{std::move(name), sampleRate, channels, {}};
    clip.samples.resize(pcm.size());
    for (std::size_t i = 0; i < pcm.size(); ++i) clip.samples[i] = float(pcm[i]) / 32767.0f;
    return clip;
}

}  // namespace binrun
