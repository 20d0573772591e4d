#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/audio/audio_clip.h"

namespace binrun {

// A clip's sound as a backend takes it: signed 16-bit PCM, interleaved when stereo, made only as
// the backend reads it. A backend that plays nothing never reads, so the samples are never made;
// one that does can take them in blocks into its own storage.
class ClipSamples {
  public:
    ClipSamples(int sampleRate, int channels, std::size_t frames)
        : sampleRate_(sampleRate), channels_(channels), frames_(frames) {}
    virtual ~ClipSamples() = default;

    int sampleRate() const { return sampleRate_; }
    int channels() const { return channels_; }
    std::size_t frames() const { return frames_; }
    // Length in seconds at pitch 1 (as AudioClip::duration gives it).
    double duration() const { return sampleRate_ > 0 ? double(frames_) / sampleRate_ : 0.0; }

    // The next out.size() values (whole frames); read once through from the first frame, in blocks
    // of any size.
    virtual void read(std::span<int16_t> out) = 0;

  private:
    int sampleRate_;
    int channels_;
    std::size_t frames_;
};

// The samples of a clip held in memory, converted as they are read.
class StoredClipSamples : public ClipSamples {
  public:
    explicit StoredClipSamples(const AudioClip& clip)
        : ClipSamples(clip.sampleRate, clip.channels, clip.frameCount()), clip_(clip) {}
    void read(std::span<int16_t> out) override;

  private:
    const AudioClip& clip_;
    std::size_t next_ = 0;
};

}  // namespace binrun
