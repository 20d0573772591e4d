#pragma once

#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/audio/audio_backend.h"

struct ALCdevice_struct;
struct ALCcontext_struct;

namespace binrun {

// Plays the audio system's voices through OpenAL Soft: one buffer per clip, one source per voice.
// Distance attenuation is already in each voice's gain, so OpenAL's own distance model is off and
// positions only pan. One backend at a time per process (it makes its context current).
class OpenAlBackend : public AudioBackend {
  public:
    // What the game gets at start: OpenAL on the default device, or the silent headless backend
    // with `message` saying why (for the caller to log once).
    struct Opened {
        std::unique_ptr<AudioBackend> backend;
        std::string message;  // empty when OpenAL opened
        // What ALSA and OpenAL printed while the device was looked for, kept off the terminal
        // (the game's log file takes it).
        std::vector<std::string> libraryLines;
    };
    static Opened openOrSilent();

    // Opens the default device (or the one OpenAL's configuration names); null with `error` set
    // when there is none.
    static std::unique_ptr<OpenAlBackend> open(std::string& error);

    ~OpenAlBackend() override;
    OpenAlBackend(const OpenAlBackend&) = delete;
    OpenAlBackend& operator=(const OpenAlBackend&) = delete;

    std::string_view name() const override { return "openal"; }
    const std::string& deviceName() const { return deviceName_; }
    void addClip(AudioClipId id, ClipSamples& samples) override;
    void dropClip(AudioClipId id) override;
    void render(const AudioListenerState& listener, std::span<const AudioVoice> voices) override;

  private:
    OpenAlBackend(ALCdevice_struct* device, ALCcontext_struct* context);
    void applyVoice(unsigned source, const AudioVoice& voice);
    void deleteDroppedBuffers();

    ALCdevice_struct* device_ = nullptr;
    ALCcontext_struct* context_ = nullptr;
    std::string deviceName_;
    std::vector<unsigned> buffers_;                   // by clip id - 1; 0 when the upload failed
    std::unordered_map<uint64_t, unsigned> sources_;  // voice id -> OpenAL source
    std::set<uint32_t> dropping_;                     // clip ids whose buffers go once no source has them
};

}  // namespace binrun
