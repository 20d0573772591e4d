#pragma once

#include <vector>

#include "platform/audio/audio_backend.h"

namespace binrun {

// Silent backend: keeps exactly what it was last told to render, for tests and for running with no
// audio device. It never reads a clip's samples, so none are made.
class HeadlessAudioBackend : public AudioBackend {
  public:
    std::string_view name() const override { return "headless"; }
    void addClip(AudioClipId id, ClipSamples& samples) override;  // reads nothing
    void render(const AudioListenerState& listener, std::span<const AudioVoice> voices) override;

    int clipCount() const { return clipCount_; }
    int renderCount() const { return renderCount_; }
    const AudioListenerState& listener() const { return listener_; }
    const std::vector<AudioVoice>& voices() const { return voices_; }

  private:
    int clipCount_ = 0;
    int renderCount_ = 0;
    AudioListenerState listener_;
    std::vector<AudioVoice> voices_;
};

}  // namespace binrun
