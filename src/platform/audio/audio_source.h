#pragma once
// AudioSource: a component that plays clips through the AudioHost.
// `output` routes it: "MainMixer/Music", "MainMixer/SFX", "MenuMixer" (a mixer's root) or "" (none).
// Disabling the component stops it; enabling plays again when playOnAwake is set.

#include <string>

#include "platform/audio/audio_ids.h"
#include "platform/audio/audio_refs.h"
#include "platform/core/component.h"
#include "platform/core/reflection.h"

namespace binrun {

class AudioSource : public Component {
  public:
    AudioSource() = default;
    AudioSource(const AudioSource& other);
    ~AudioSource() override;

    AudioClipRef clip;
    float volume = 1;
    float pitch = 1;
    bool loop = false;
    bool playOnAwake = false;
    bool spatial = false;
    std::string output;

    void play();
    void stop();
    void pause();
    void unPause();
    bool isPlaying() const;
    void playOneShot(const AudioClipRef& clip, float volumeScale = 1);
    void setVolume(float v);
    void setPitch(float p);
    void setLoop(bool l);
    void setClip(const AudioClipRef& c);

    // Plays a clip once at a world position with no source (Unity's PlayClipAtPoint).
    static void playClipAtPoint(const AudioClipRef& clip, const glm::vec3& position, float volume = 1);

    void onAwake() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;
    void syncPosition();  // called by the host each frame
    // The audio system's source behind this component (none until it first plays).
    AudioSourceId sourceId() const { return id_; }

    static void reflect(Reflect<AudioSource>& r);

  private:
    AudioSourceId ensureSource();
    void applySettings();
    AudioSourceId id_;
};

}  // namespace binrun
