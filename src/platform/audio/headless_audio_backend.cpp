/*
 * Counts added clips and renders, and copies the latest listener and voices over those of the
 * render before.
 */
#include "platform/audio/headless_audio_backend.h"

namespace binrun {

void HeadlessAudioBackend::addClip(AudioClipId, ClipSamples&) {
    ++clipCount_;
}

void HeadlessAudioBackend::render(const AudioListenerState& listener, std::span<const AudioVoice> voices) {
    ++renderCount_;
    listener_ = listener;
    voices_.assign(voices.begin(), voices.end());
}

}  // namespace binrun
