#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace binrun {

// One sample as signed 16-bit PCM (clamped, rounded): what every clip becomes for a sound device.
int16_t pcm16(float sample);

// A sound held in memory: interleaved float samples in [-1, 1], one or two channels.
// Clips are values; the audio system keeps the ones it plays (see AudioSystem::addClip).
struct AudioClip {
    std::string name;
    int sampleRate = 44100;
    int channels = 1;            // 1 (mono) or 2 (stereo, left first)
    std::vector<float> samples;  // frameCount() * channels values

    std::size_t frameCount() const { return channels > 0 ? samples.size() / channels : 0; }
    // Length in seconds at pitch 1.
    double duration() const { return sampleRate > 0 ? double(frameCount()) / sampleRate : 0.0; }

    // Samples as signed 16-bit PCM (clamped, rounded), for files and the OpenAL buffers.
    std::vector<int16_t> toPcm16() const;
    static AudioClip fromPcm16(std::string name, int sampleRate, int channels, std::span<const int16_t> pcm);
};

// A clip read from data, or the reason it could not be.
struct AudioClipResult {
    std::optional<AudioClip> clip;
    std::string error;  // empty when clip is set

    bool ok() const { return clip.has_value(); }
};

}  // namespace binrun
