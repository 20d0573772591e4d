#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/audio/audio_backend.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_ids.h"
#include "platform/audio/audio_mixer.h"

namespace binrun {

// What a source plays and how; every field has a setter on AudioSystem.
struct AudioSourceSettings {
    AudioClipId clip;
    float volume = 1.0f;  // 0..1
    float pitch = 1.0f;   // playback speed, > 0
    bool loop = false;
    bool spatial = false;  // true: attenuated by distance to the listener and panned
    glm::vec3 position{0.0f};
    float minDistance = 1.0f;                 // full volume up to here
    float maxDistance = 500.0f;               // no further attenuation beyond here
    std::optional<AudioMixerGroupRef> group;  // none: straight to the listener
    bool enabled = true;
};

enum class AudioVoiceKind { Clip, OneShot, AtPoint };

// One sound that is playing now (paused sounds are left out), for the console and tests.
struct AudioVoiceInfo {
    AudioVoiceKind kind = AudioVoiceKind::Clip;
    AudioSourceId source;  // none for AtPoint
    std::string clip;
    std::string mixer;  // empty when not routed to a mixer
    std::string group;
    bool loop = false;
    bool spatial = false;
    glm::vec3 position{0.0f};
    float pitch = 1.0f;
    double time = 0.0;  // seconds into the clip
    float gain = 0.0f;  // what reaches the ear: listener x group x volume (x scale) (x distance)
};

// What the audio system keeps of a clip once the backend has it: enough to tell when a sound ends.
struct HeldClip {
    std::string name;
    double duration = 0.0;  // seconds at pitch 1
    bool released = false;  // the backend may have let its samples go (releaseClip)
};

// The game's sound state: clips, mixers, the listener and the sources, advanced in real audio time
// by update() and handed to a backend (headless by default).
//
// A source plays its clip (play/stop/pause/unPause) and any number of one-shots over it. A sound that
// does not loop ends once duration / pitch seconds of update() time have passed. isPlaying() is true
// while the clip or any one-shot plays unpaused. A disabled source plays nothing: disabling stops it
// and play requests are ignored until it is enabled again. Operations on a dead or none handle do
// nothing and queries on it return defaults.
//
// Effective gain = listener volume x mixer group gain x source volume (x one-shot scale)
//                  (x distance factor when spatial: minDistance / clamp(d, minDistance, maxDistance)).
class AudioSystem {
  public:
    explicit AudioSystem(std::unique_ptr<AudioBackend> backend = nullptr);  // null: headless
    ~AudioSystem();
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    AudioBackend& backend() { return *backend_; }

    // Clips. Names need not be unique; findClip returns the first one added. The samples go to the
    // backend (OpenAL keeps its own 16-bit copy; headless reads none, so a made clip is never made):
    // the system keeps each clip's name and length only.
    AudioClipId addClip(const AudioClip& clip);
    AudioClipId addClip(std::string name, ClipSamples& samples);
    AudioClipId findClip(std::string_view name) const;
    const HeldClip* clip(AudioClipId id) const;
    // Lets the backend drop a clip's samples while no source has it as its clip and no sound plays
    // it; false (and nothing dropped) when one does. restoreClip hands the samples back, to be called
    // before the clip is given to a source or played again.
    bool releaseClip(AudioClipId id);
    void restoreClip(AudioClipId id, ClipSamples& samples);

    // Mixers. The reference from mixer() stays valid for the system's life.
    AudioMixerId addMixer(AudioMixer mixer);
    AudioMixerId findMixer(std::string_view name) const;
    AudioMixer* mixer(AudioMixerId id);
    const AudioMixer* mixer(AudioMixerId id) const;
    std::optional<AudioMixerGroupRef> findGroup(std::string_view mixerName, std::string_view groupName) const;

    // The listener: volume is clamped to 0..1; 0 silences every sound, one-shots included.
    void setListenerVolume(float volume);
    float listenerVolume() const { return listener_.volume; }
    // While the game is in the background nothing is heard, whatever the listener's volume; the
    // voices go on and are heard again on coming back.
    void setSuspended(bool suspended) { suspended_ = suspended; }
    bool suspended() const { return suspended_; }
    void setListenerPose(glm::vec3 position, glm::vec3 forward = {0, 0, -1}, glm::vec3 up = {0, 1, 0});
    const AudioListenerState& listener() const { return listener_; }

    // Sources.
    AudioSourceId createSource(const AudioSourceSettings& settings = {});
    void destroySource(AudioSourceId id);  // stops everything it plays
    bool alive(AudioSourceId id) const;
    AudioSourceSettings settings(AudioSourceId id) const;

    void setClip(AudioSourceId id, AudioClipId clip);  // a different clip stops the current one
    void setVolume(AudioSourceId id, float volume);    // clamped to 0..1
    void setPitch(AudioSourceId id, float pitch);      // clamped to 0.01..10
    void setLoop(AudioSourceId id, bool loop);
    void setSpatial(AudioSourceId id, bool spatial);
    void setPosition(AudioSourceId id, glm::vec3 position);
    void setDistances(AudioSourceId id, float minDistance, float maxDistance);
    void setGroup(AudioSourceId id, std::optional<AudioMixerGroupRef> group);
    void setEnabled(AudioSourceId id, bool enabled);

    void play(AudioSourceId id);     // (re)starts the clip from its beginning
    void stop(AudioSourceId id);     // stops the clip and every one-shot
    void pause(AudioSourceId id);    // holds the clip and the one-shots where they are
    void unPause(AudioSourceId id);  // resumes what pause held
    bool isPlaying(AudioSourceId id) const;
    bool isPaused(AudioSourceId id) const;
    double time(AudioSourceId id) const;  // seconds into the clip; 0 when it does not play
    // Plays `clip` once over whatever the source plays, at volume x volumeScale, with its pitch.
    void playOneShot(AudioSourceId id, AudioClipId clip, float volumeScale = 1.0f);

    // Plays `clip` once, spatial at `position`, with no source to hold on to.
    void playClipAtPoint(AudioClipId clip, glm::vec3 position, float volume = 1.0f,
                         std::optional<AudioMixerGroupRef> group = std::nullopt);

    // Advances every unpaused sound by dtSeconds of real time, drops the ones that ended, and
    // hands the rest to the backend (unless `heard` is false: nobody listens).
    void update(double dtSeconds, bool heard = true);

    // Every sound playing now, in a stable order: sources in slot order (clip, then one-shots),
    // then sounds at points.
    std::vector<AudioVoiceInfo> snapshot() const;

  private:
    struct Voice {
        uint64_t id = 0;
        AudioClipId clip;
        double time = 0.0;
        float scale = 1.0f;
    };
    struct Source {
        uint32_t generation = 0;
        bool alive = false;
        bool paused = false;
        AudioSourceSettings settings;
        std::optional<Voice> clipVoice;
        std::vector<Voice> oneShots;
    };
    struct PointVoice {
        Voice voice;
        glm::vec3 position{0.0f};
        std::optional<AudioMixerGroupRef> group;
    };

    Source* find(AudioSourceId id);
    const Source* find(AudioSourceId id) const;
    Voice startVoice(AudioClipId clip, float scale);
    // False once a voice that does not loop has run past its clip's end.
    bool advance(Voice& voice, double seconds, bool loop) const;
    // Gain of a sound before the listener's volume.
    float voiceGain(const std::optional<AudioMixerGroupRef>& group, float volume, bool spatial,
                    glm::vec3 position, float minDistance, float maxDistance) const;
    std::vector<AudioVoice> backendVoices() const;
    void describeGroup(const std::optional<AudioMixerGroupRef>& group, AudioVoiceInfo& info) const;

    std::unique_ptr<AudioBackend> backend_;
    AudioListenerState listener_;
    bool suspended_ = false;
    std::vector<HeldClip> clips_;
    std::vector<std::unique_ptr<AudioMixer>> mixers_;
    std::vector<Source> sources_;
    std::vector<uint32_t> freeSlots_;
    std::vector<PointVoice> pointVoices_;
    uint64_t nextVoiceId_ = 1;
};

}  // namespace binrun
