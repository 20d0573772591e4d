#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include <glm/vec3.hpp>

#include "platform/audio/audio_ids.h"
#include "platform/audio/clip_samples.h"

namespace binrun {

// One sound the backend must render this frame, as the audio system has settled it.
struct AudioVoice {
    uint64_t id = 0;  // stable while the sound lives; restarting a source gives a new id
    AudioClipId clip;
    double offsetSeconds = 0.0;  // where in the clip the sound is now (for a backend that starts late)
    float gain = 1.0f;           // mixer group x source volume x one-shot scale x distance; no listener
    float pitch = 1.0f;
    bool loop = false;
    bool spatial = false;      // false: heard as if at the listener, unpanned
    glm::vec3 position{0.0f};  // world position, used for panning only: distance is already in `gain`
    bool paused = false;
};

struct AudioListenerState {
    float volume = 1.0f;  // 0..1, scales everything
    glm::vec3 position{0.0f};
    glm::vec3 forward{0.0f, 0.0f, -1.0f};
    glm::vec3 up{0.0f, 1.0f, 0.0f};
};

// Where the audio system's decisions become sound (or stay state, headless). The system calls
// addClip once per clip, then render once per update with every live voice; a voice missing from
// a render call has ended and must stop. A backend reads a clip's samples in addClip, or never:
// they are made as they are read, and not kept by the caller.
class AudioBackend {
  public:
    virtual ~AudioBackend() = default;
    virtual std::string_view name() const = 0;
    virtual void addClip(AudioClipId id, ClipSamples& samples) = 0;
    // Nothing plays the clip for now: its samples may go, until addClip brings them again.
    virtual void dropClip(AudioClipId) {}
    virtual void render(const AudioListenerState& listener, std::span<const AudioVoice> voices) = 0;
};

}  // namespace binrun
